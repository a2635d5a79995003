/*
 * Asks a web service, through the WebOnC browser, which of the saved friends are online, and lists
 * them in a popup menu on label7. CheckFriendsOnline navigates to an address built from the base,
 * every friend name in slot order and a cache buster. When the browser reports DownloadComplete,
 * ReadFriendsOnline captures the page off the GUI thread and matches it to one entry per slot,
 * filling the matching items and the count on the label. A click on the label shows the names, a
 * right click offers a manual refresh, and the timer repeats the check while the periodic check is
 * on.
 */
#include "friends/friendsonline.h"

#include "browser/browser.h"
#include "core/gameaddress.h"
#include "core/onlinecheck.h"
#include "core/requests.h"
#include "friends/friendslist.h"
#include "widgets/floatingpanel.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Slots 1 to 3 have fixed names; every other slot gets N, the number and 1. For example, slot 7
// gives "N71" and slot 12 gives "N121".
QString itemObjectName(int slot) {
    switch (slot) {
    case 1:
        return u"Up1"_s;
    case 2:
        return u"N210"_s;
    case 3:
        return u"N36"_s;
    default:
        return u'N' + QString::number(slot) + u'1';
    }
}

} // namespace

// Both menus are parented to label7, so they are destroyed along with it.
FriendsOnline::FriendsOnline(Browser& webOnC, DiagnosticLog& log, const FriendsList& friends,
                             QString makersBase, ClickLabel& label7, QObject* parent)
    : QObject(parent), m_webOnC(webOnC), m_log(log), m_friends(friends),
      m_makersBase(std::move(makersBase)), m_label7(label7), m_popOn(new QMenu(&label7)),
      m_popOnRefer(new QMenu(&label7)) {
    m_popOn->setObjectName(u"PopOn"_s);
    for (int slot = 1; slot <= kFriendSlots; ++slot) {
        QAction* action = m_popOn->addAction(QString());
        action->setObjectName(itemObjectName(slot));
        // Items stay hidden with empty text until an answer fills them.
        action->setVisible(false);
        connect(action, &QAction::triggered, this,
                [this, slot] { CopyPrivatePrefix(itemName(slot)); });
        m_items[slot - 1] = action;
    }
    m_popOnRefer->setObjectName(u"PopOnRefer"_s);
    QAction* refresh = m_popOnRefer->addAction(u"Обновить..."_s);
    refresh->setObjectName(u"N37"_s);
    connect(refresh, &QAction::triggered, this, &FriendsOnline::CheckFriendsOnline);

    // A left click shows the online names; the context menu below offers only the refresh.
    connect(&m_label7, &ClickLabel::clicked, this, [this] { m_popOn->popup(QCursor::pos()); });
    m_label7.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_label7, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popOnRefer->popup(m_label7.mapToGlobal(at)); });

    m_timer.setObjectName(u"TimerOnChar"_s);
    connect(&m_timer, &QTimer::timeout, this, &FriendsOnline::XPCheckBox1Click);
    // Every completed download in WebOnC is read as an answer, including ones this object did not
    // request.
    connect(&m_webOnC, &Browser::DownloadComplete, this, &FriendsOnline::ReadFriendsOnline);
}

// Only starts the request; reading waits for DownloadComplete.
void FriendsOnline::CheckFriendsOnline() {
    m_label7.setText(u"Поиск..."_s);
    m_label7.adjustSize();
    m_webOnC.Navigate(FriendsOnlineAddress(m_makersBase, m_friends.names(), CacheBuster()));
}

void FriendsOnline::ReadFriendsOnline() {
    // online is indexed by slot. The menu is cleared first so that friends who went offline
    // disappear. For example, if only slots 2 and 9 are non-empty, the label shows 2 and only
    // items 2 and 9 remain visible.
    const auto show = [this](const QStringList& online) {
        ClearOnlineItems();
        int count = 0;
        for (int slot = 1; slot <= kFriendSlots; ++slot)
            if (!online.at(slot - 1).isEmpty()) {
                setItem(slot, online.at(slot - 1));
                ++count;
            }
        showCount(count);
        HideEmptyOnlineItems();
    };
    // A failed capture searches an empty text: nobody is online. The names are taken now, the
    // answer is searched on the capture's worker.
    const QStringList names = m_friends.names();
    CaptureAndReadPage(
        m_webOnC, m_memo, m_log,
        [names](const QString& answer) { return OnlineSlots(answer, names); },
        [show](const QString&, const QStringList& online) { show(online); },
        [show, names] { show(OnlineSlots(QString(), names)); });
}

void FriendsOnline::showCount(int count) {
    m_label7.setText(u"Знакомых OnLine - "_s + QString::number(count));
    m_label7.adjustSize();
}

// Visibility is left to HideEmptyOnlineItems, so a run of setItem calls can finish before anything
// is shown.
void FriendsOnline::setItem(int slot, const QString& name) {
    m_itemNames[slot - 1] = name;
    item(slot)->setText(MenuCaption(name));
}

void FriendsOnline::ClearOnlineItems() {
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        setItem(slot, QString());
}

void FriendsOnline::HideEmptyOnlineItems() {
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        item(slot)->setVisible(!itemName(slot).isEmpty());
}

// Applied at once. Switching the check on therefore also checks immediately.
void FriendsOnline::setPeriodicCheck(bool on, int minutes) {
    m_periodic = on;
    m_minutes = minutes;
    XPCheckBox1Click();
}

// This is also the timer's slot, so each tick comes here. An unchanged interval with a running
// timer only checks again. For example, 5 minutes gives 300000 ms.
void FriendsOnline::XPCheckBox1Click() {
    if (!m_periodic) {
        m_timer.stop();
        return;
    }
    const int interval = m_minutes * m_msPerMinute;
    if (interval <= 0) {
        // A zero interval would fire without pause; it means "never".
        m_timer.stop();
    } else if (interval != m_timer.interval() || !m_timer.isActive()) {
        // Re-arming with the same interval would restart the period; only a change may.
        if (interval != m_timer.interval())
            m_timer.setInterval(interval);
        if (!m_timer.isActive())
            m_timer.start();
    }
    // Reached on each tick, on every change, and also when the interval is zero or less. Only the
    // switched-off path returns without checking.
    CheckFriendsOnline();
}

} // namespace orvix
