#pragma once

#include "session/pagecapture.h"

#include <QObject>
#include <QTimer>

#include <array>

class QAction;
class QMenu;

namespace orvix {

class Browser;
class ClickLabel;
class DiagnosticLog;
class FriendsList;

// Asks the makers' service which friends are in the game: on demand, and every N minutes while
// the periodic check is on. The answer is read out of WebOnC when it is in.
class FriendsOnline final : public QObject {
    Q_OBJECT
public:
    FriendsOnline(Browser& webOnC, DiagnosticLog& log, const FriendsList& friends,
                  QString makersBase, ClickLabel& label7, QObject* parent = nullptr);

    void CheckFriendsOnline();
    void ReadFriendsOnline();
    void HideEmptyOnlineItems();
    // Empties the thirty items, as at start-up.
    void ClearOnlineItems();
    // The periodic check switched on or off, with the minutes between checks then: runs the
    // check-box rule.
    void setPeriodicCheck(bool on, int minutes);
    // New minutes between checks; they apply from the next tick or switch.
    void setIntervalMinutes(int minutes) { m_minutes = minutes; }
    // The check-box rule: arm the timer with the minutes and check, or stop.
    void XPCheckBox1Click();

    QMenu& PopOn() { return *m_popOn; }
    QMenu& PopOnRefer() { return *m_popOnRefer; }
    QTimer& TimerOnChar() { return m_timer; }
    QAction* item(int slot) const { return m_items.at(slot - 1); }
    QString itemName(int slot) const { return m_itemNames.at(slot - 1); }

    // A minute's length, shortened only by tests so the periodic path runs as it is.
    void setMillisecondsPerMinute(int ms) { m_msPerMinute = ms; }

private:
    void setItem(int slot, const QString& name);
    void showCount(int count);

    Browser& m_webOnC;
    DiagnosticLog& m_log;
    const FriendsList& m_friends;
    QString m_makersBase;
    ClickLabel& m_label7;
    bool m_periodic = false;
    int m_minutes = 0;
    QMenu* m_popOn;
    QMenu* m_popOnRefer;
    std::array<QAction*, 30> m_items{};
    std::array<QString, 30> m_itemNames;
    PageBuffer m_memo;
    QTimer m_timer;
    int m_msPerMinute = 60000;
};

} // namespace orvix
