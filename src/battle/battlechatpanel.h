#pragma once

#include "core/battlelog.h"
#include "widgets/floatingpanel.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace orvix {

class Alerts;
class Browser;
class Chat;
class DiagnosticLog;
class GameNavigation;
class HttpClient;
struct Hosts;

// XPPanelPrBatt: both teams of the own battle, private messages to picked members, and the
// battle's log.
class BattleChatPanel final : public FloatingPanel {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString()> ownLogin;
        std::function<Analyser()> analyser;
        std::function<void(const QString& address)> openInW2;
    };

    BattleChatPanel(HttpClient& http, GameNavigation& nav, Browser& webChat, const Chat& chat,
                    const Hosts& hosts, DiagnosticLog& log, Alerts& alerts, Hooks hooks,
                    QWidget* parent);

    void ToggleBattleChat();
    void ReadBattleTeams();
    void XPLabel17Click();
    // The log link's tooltip follows the analyser setting: with none chosen it says why the link
    // does nothing.
    void UpdateLogLinkHint();
    void SendMessage();

    QString BattleLogRef() const { return m_logRef; }
    QString LastBattleLogRef() const { return m_lastLogRef; }
    // True while an answer of the game is awaited; the panel then ignores its opener.
    bool busy() const { return m_busy; }

    QGroupBox* XPGroupBox15;
    QGroupBox* XPGroupBox16;
    QListWidget* List1;
    QListWidget* List2;
    QPlainTextEdit* MemoChatInBattle;
    ClickLabel* XPLabel17;
    QPushButton* XPButton51; // "Обновить..."
    QPushButton* XPButton52; // "X"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openEntryPage(QListWidget* list);
    void putPrefixes(QListWidget* list);
    void showTeams(const QString& logRef);
    void connectionError(const QString& address);

    HttpClient& m_http;
    GameNavigation& m_nav;
    Browser& m_webChat;
    const Chat& m_chat;
    const Hosts& m_hosts;
    DiagnosticLog& m_log;
    Alerts& m_alerts;
    Hooks m_hooks;
    QString m_logRef;
    QString m_lastLogRef;
    QString m_memo2 = QStringLiteral("Memo2");
    bool m_busy = false;
};

} // namespace orvix
