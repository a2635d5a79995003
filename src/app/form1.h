#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "app/ is the composition layer: a feature takes what it needs in its constructor"
#endif

#include "actions/chat.h"
#include "app/messageboxalerts.h"
#include "core/battlelog.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/diagnosticlog.h"
#include "core/hosts.h"
#include "session/gamenavigation.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QWebEngineProfile;

namespace orvix {

class Browser;
class AboutPanel;
class BackpackPanel;
class TakeOffPanel;
class Accounts;
class ClickLabel;
class MapPanel;
class PhrasesPanel;
class AutorizePanel;
class NetworkHttpClient;
class SettingsPanel;
class TForm2;
class WebEngineBrowser;
class FriendsList;
class FriendsOnline;
class InfoLinks;
class BattleChatPanel;
class CharacterPages;
class FreshGameDocuments;
class ServiceMenu;
class WindowGeometry;

// The main window: the game in WebB, the menu bar strip above it, and the start-up and shut-down
// of the program.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Alerts default to message boxes; tests hand in their own.
    TForm1(QWebEngineProfile* profile, const Hosts& hosts, Alerts* alerts = nullptr,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // W2 is created after this window; new windows, the Esc key and the links lead there.
    void setSecondWindow(TForm2* w2);
    // Shows the main game server's entry page: a player expects the game, not a blank page.
    void ShowEntryPage();

    ConfigList& configList() { return m_config; }
    DiagnosticLog& log() { return m_log; }
    GameNavigation& navigation() { return m_nav; }
    Browser& WebB();
    SettingsPanel& settings() { return *m_settings; }
    PhrasesPanel& phrases() { return *m_phrases; }
    BackpackPanel& backpack() { return *m_backpack; }
    TakeOffPanel& takeOff() { return *m_takeOff; }
    FriendsList& friends() { return *m_friends; }
    FriendsOnline& friendsOnline() { return *m_online; }
    InfoLinks& info() { return *m_info; }
    ServiceMenu& service() { return *m_service; }
    BattleChatPanel& battleChat() { return *m_battle; }
    // nullptr until W2 is there.
    CharacterPages* characterPages() { return m_characterPages; }
    // The analyser setting, read live from the settings panel.
    Analyser CurrentAnalyser() const;
    Chat& chat() { return m_chat; }
    bool IEVersionOk() const { return m_ieVersionOk; }
    QTimer& TimerEsc() { return m_timerEsc; }
    Accounts& accounts() { return *m_accounts; }
    NetworkHttpClient& HTTP() { return *m_http; }
    QWidget& ToolBar1();
    // How long every request of the program waits for a server's answer (tests shorten it).
    void setTimeouts(int ms);

    // The browser that receives a page the game opens in a new window; nullptr lets the engine
    // open a window of its own.
    Browser* WebBNewWindow2();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    bool FormClose();
    // The close's save failed: true when the user chooses to end the program anyway.
    bool CloseWithoutSaving(const QString& error);
    void ToolBar1Resize();
    void TimerEscTimer();
    void Check3Click();

    void LoadAccounts();

    void BuildMenuBar();
    // The program's own additions: the "Сервис" menu, the load line, typing focus.
    void AddDesktopManners(QWidget* central);
    // The makers' site in W2, which comes forward to show it.
    void OpenMakersSite();
    void reportFailure(const Status& status);
    void logBrowserMessage(const QString& message);

    // Loads the address into W2 and brings W2 forward.
    void OpenInW2(const QString& address);

    const Hosts& m_hosts;
    MessageBoxAlerts m_boxes;
    Alerts& m_alerts;
    DiagnosticLog m_log;
    ConfigList m_config;
    ConfigStore m_store;

    WebEngineBrowser* m_webB;
    WebEngineBrowser* m_webChat;
    WebEngineBrowser* m_webOnC;
    WebEngineBrowser* m_webRuk;
    GameNavigation m_nav;
    NetworkHttpClient* m_http;
    std::unique_ptr<Accounts> m_accounts;
    AutorizePanel* m_autorize = nullptr;
    QList<QAction*> m_accountItems; // N01 to N05
    QPointer<TForm2> m_w2;          // W2 may go first when a caller tears both down

    QFrame* m_toolBar;
    QFrame* m_panelMenu;
    ClickLabel* m_label4 = nullptr;
    MapPanel* m_map;
    SettingsPanel* m_settings;
    Chat m_chat;
    PhrasesPanel* m_phrases;
    AboutPanel* m_about;
    BackpackPanel* m_backpack;
    TakeOffPanel* m_takeOff;
    FriendsList* m_friends;
    InfoLinks* m_info;
    BattleChatPanel* m_battle;
    CharacterPages* m_characterPages = nullptr;
    FreshGameDocuments* m_freshDocuments = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    ClickLabel* m_label7 = nullptr;
    ServiceMenu* m_service = nullptr;
    std::unique_ptr<WindowGeometry> m_geometry;
    FriendsOnline* m_online = nullptr;
    QTimer m_timerEsc;

    // Process state set by the start-up sequence.
    bool m_ieVersionOk = false;
};

} // namespace orvix
