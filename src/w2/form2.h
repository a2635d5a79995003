#pragma once

#include "browser/browser.h"
#include "core/characterpage.h"
#include "session/pagecapture.h"

#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include <functional>

class QMenu;
class QVBoxLayout;

namespace orvix {

class ConfigList;
class DiagnosticLog;
class FriendsList;
class InfoLinks;

// W2, a small browser for everything opened beside the game. Closing it only hides it. It shows
// pages in `webB2`, which the caller keeps alive as long as this window.
class TForm2 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm2(Browser& webB2, QWidget* parent = nullptr);

    // Puts the browser's page view under the tool bar.
    void setPageView(QWidget* view);

    // What W2 takes from the main window: its list, its log and the actions its menu offers.
    struct Bindings {
        const ConfigList* config = nullptr;
        DiagnosticLog* log = nullptr;
        const InfoLinks* info = nullptr;
        const FriendsList* friends = nullptr;
    };
    void attach(const Bindings& bindings);

    Browser& WebB2() const { return m_webB2; }
    void BringForward();

    void ToggleSelfMode();
    void FillFriendsMenu();
    bool OpenInSelf() const { return m_openInSelf; }
    bool FollowAddress() const { return m_followAddress; }
    void setFollowAddress(bool follow) { m_followAddress = follow; }
    const PageBuffer& Memo1() const { return m_memo1; }
    PageBuffer& Memo1() { return m_memo1; }
    QAction* friendItem(int slot) const { return m_friendItems.value(slot - 1); }

    // Duties that the character page and battle log features plug in. The page comes with
    // what the character page reader made of it, on the capture's worker.
    std::function<void(const QString& page, const CharacterPageInfo& info)> CheckCharacterPage;
    std::function<void()> RedirectBattleLog;

    QFrame* ToolBar1;
    QFrame* PanelMenu;
    QPushButton* XPButton1; // "<"
    QPushButton* XPButton2; // "Обновить"
    QPushButton* XPButton4; // "S"
    QPushButton* XPButton3; // ">"
    QPushButton* XPButton5; // "Self" / "New"
    QLineEdit* UrlEdit;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ToolBar1Resize();
    void NavigateToUrlEdit();
    Status historyStep(int direction);
    void WebB2NavigateComplete2();
    void WebB2DocumentComplete();
    void logFailure(const Status& status, const QString& message);

    Browser& m_webB2;
    QVBoxLayout* m_layout;
    Bindings m_bindings;
    QMenu* m_friendsMenu = nullptr;
    QList<QAction*> m_friendItems;
    PageBuffer m_memo1;
    bool m_openInSelf = true;
    bool m_followAddress = true;
};

} // namespace orvix
