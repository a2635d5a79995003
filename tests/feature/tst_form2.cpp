/*
 * Tests the second browser window, W2, together with the main window. It covers W2's toolbar
 * layout, the logging of failed browser commands, the Self/New toggle and the menus that reuse the
 * main window's actions. It also covers the friend entries and what follows a finished load.
 * Windows builds both windows in a fresh temporary program directory and links them with
 * setSecondWindow. logged() drops the lines written at startup. Pages are data: addresses, and
 * each wait is on DocumentComplete or BeforeNavigate2.
 */
#include "app/form1.h"
#include "app/w2window.h"
#include "core/configlayout.h"
#include "core/configlist.h"
#include "friends/friendslist.h"
#include "info/infolinks.h"

#include "accessiblename.h"
#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

QWebEngineProfile* profile() {
    return QWebEngineProfile::defaultProfile();
}

// Returns the menu of the first menu-bar action whose text equals title, or null when none
// matches.
QMenu* topMenu(QMainWindow& window, const QString& title) {
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Every action under the menu, submenus walked, in order.
QList<QAction*> leaves(QMenu* menu) {
    // Walks depth-first, so actions come out in the order the menus show them.
    QList<QAction*> out;
    for (QAction* a : menu->actions())
        if (a->menu())
            out += leaves(a->menu());
        else
            out << a;
    return out;
}

QList<int> visibleFriendItems(const TForm2& w2) {
    // Lists the friend slots, 1 to kFriendSlots, whose W2 item is visible.
    QList<int> shown;
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        if (w2.friendItem(slot)->isVisible())
            shown << slot;
    return shown;
}

bool load(TForm2& w2, const QString& address) {
    // The spy is set up before Navigate so a fast completion is not missed; false means 10 s
    // passed without one.
    QSignalSpy done(&w2.WebB2(), &Browser::DocumentComplete);
    w2.WebB2().Navigate(address);
    return done.wait(10000);
}

// The main window and W2 of one run, in a fresh program directory.
struct Windows {
    TempWorkDir dir;
    RecordingAlerts alerts;
    Hosts hosts;
    TForm1 main{profile(), hosts, &alerts};
    W2Window w2{profile()};
    qsizetype startUpLines = 0; // a first run logs the missing config.ex
    Windows() {
        // The link is made before counting, so any lines it logs count as startup.
        main.setSecondWindow(&w2);
        startUpLines = main.log().lines().size();
    }
    QStringList logged() { return main.log().lines().mid(startUpLines); }
};

} // namespace

class TestForm2 : public QObject {
    Q_OBJECT
private slots:
    void toolStripFollowsTheWindowWidth();
    void failedBrowserCommandsAreLoggedOnce();
    void selfButtonTogglesItsCaption();
    void menusOfferTheMainWindowsActions();
    void friendsMenuCatchesUpWhenShown();
    void documentCompleteRemovesTempFileAndCaptures();
    void lockedTempFileIsLoggedAndCaptureGoesOn();
    void addressFieldLoadsOnEnter();
    void copyWithoutARuleIsNotRewrittenAgain();
};

void TestForm2::toolStripFollowsTheWindowWidth() {
    Windows w;
    QCOMPARE(w.w2.size(), QSize(539, 408));
    QCOMPARE(w.w2.windowTitle(), u"Orvix - Dazu"_s);
    QVERIFY(!(w.w2.windowFlags() & Qt::WindowMinimizeButtonHint));
    // Expected toolbar geometry: every button sits at y 3 and is 17 high, placed left to right as
    // listed.
    const struct {
        QPushButton* button;
        const char16_t* caption;
        int left, width;
    } strip[] = {{w.w2.XPButton1, u"<", 5, 17},
                 {w.w2.XPButton2, u"Обновить", 21, 58},
                 {w.w2.XPButton4, u"S", 78, 18},
                 {w.w2.XPButton3, u">", 94, 17},
                 {w.w2.XPButton5, u"Self", 110, 32}};
    for (const auto& b : strip) {
        QCOMPARE(b.button->text(), QString::fromUtf16(b.caption));
        QCOMPARE(b.button->geometry(), QRect(b.left, 3, b.width, 17));
    }
    QCOMPARE(w.w2.UrlEdit->text(), u"http://"_s);
    QCOMPARE(w.w2.UrlEdit->x(), 144);
    w.w2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.w2));
    QCOMPARE(w.w2.ToolBar1->height(), 27);
    QCOMPARE(w.w2.PanelMenu->height(), 23);
    // With the strip at 600 the menu panel follows to 600. The field, starting at 144, takes 452
    // and ends at 596.
    w.w2.ToolBar1->resize(600, 27); // as the window's layout does on a resize
    QCOMPARE(w.w2.PanelMenu->width(), 600);
    QCOMPARE(w.w2.UrlEdit->width(), 452);
}

void TestForm2::failedBrowserCommandsAreLoggedOnce() {
    Windows w;
    // With no page loaded, Back, Forward and Stop each fail. Each failure adds exactly one log
    // line and no message to the user.
    w.w2.XPButton1->click();
    QCOMPARE(w.logged().size(), 1);
    QVERIFY(w.logged().last().endsWith(u" Ошибка - GoBack"_s));
    w.w2.XPButton3->click();
    w.w2.XPButton4->click();
    QCOMPARE(w.logged().size(), 3);
    QVERIFY(w.logged().at(1).endsWith(u" Ошибка - GoForward"_s));
    QVERIFY(w.logged().at(2).endsWith(u" Ошибка - Stop"_s));
    QVERIFY(w.alerts.messages.isEmpty());
}

void TestForm2::selfButtonTogglesItsCaption() {
    Windows w;
    QVERIFY(w.w2.OpenInSelf());
    QCOMPARE(AccessibleName(w.w2.XPButton5), u"Self"_s);
    QTest::mouseClick(w.w2.XPButton5, Qt::LeftButton);
    QCOMPARE(w.w2.XPButton5->text(), u"New"_s);
    QCOMPARE(AccessibleName(w.w2.XPButton5), u"New"_s);
    QVERIFY(!w.w2.OpenInSelf());
    QTest::mouseClick(w.w2.XPButton5, Qt::LeftButton);
    QCOMPARE(w.w2.XPButton5->text(), u"Self"_s);
    QCOMPARE(AccessibleName(w.w2.XPButton5), u"Self"_s);
    QVERIFY(w.w2.OpenInSelf());
}

void TestForm2::menusOfferTheMainWindowsActions() {
    Windows w;
    QMenu* mainInfo = topMenu(w.main, u"Информация"_s);
    QMenu* w2Info = topMenu(w.w2, u"Информация"_s);
    QVERIFY(mainInfo && w2Info);
    const QList<QAction*> infoActions = leaves(mainInfo);
    // W2's Информация menu holds the very same QAction objects as the main window's, compared by
    // pointer.
    QCOMPARE(infoActions.size(), 13);
    QCOMPARE(leaves(w2Info), infoActions);

    QMenu* w2Friends = topMenu(w.w2, u"Tarvoовцы"_s);
    QVERIFY(w2Friends);
    // The friends menu has 31 actions, led by the main window's New action.
    QCOMPARE(w2Friends->actions().size(), 31);
    QCOMPARE(w2Friends->actions().first(), w.main.friends().New());

    // A W2 entry runs the main window's entry of the same number.
    w.main.configList().setLine(layout::friendLine(4), u"Вася"_s);
    w.main.friends().LoadFriends();
    QSignalSpy started(&w.w2.WebB2(), &Browser::BeforeNavigate2);
    // Triggering entry 4 copies a private-message prefix for that friend, then starts a W2
    // navigation to inf.pl with the percent-encoded login.
    w.w2.friendItem(4)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [Вася] "_s);
    QVERIFY(started.wait(5000));
    QVERIFY(started.first().first().toString().contains(u"inf.pl?login=%C2%E0%F1%FF"_s));
    QVERIFY(w.w2.isVisible());
}

void TestForm2::friendsMenuCatchesUpWhenShown() {
    Windows w;
    w.main.configList().setLine(layout::friendLine(1), u"one"_s);
    w.main.configList().setLine(layout::friendLine(2), u"two"_s);
    w.main.configList().setLine(layout::friendLine(6), u"six"_s);
    w.w2.show();
    // Only filled slots are visible, in slot order.
    QCOMPARE(visibleFriendItems(w.w2), (QList<int>{1, 2, 6}));
    QCOMPARE(w.w2.friendItem(6)->text(), u"six"_s);

    // Changed while W2 is up: seen only after it was hidden and shown again.
    w.main.configList().setLine(layout::friendLine(2), QString());
    w.main.configList().setLine(layout::friendLine(30), u"A&B"_s);
    // Showing an already visible window does not reread the friend lines.
    w.w2.show();
    QCOMPARE(visibleFriendItems(w.w2), (QList<int>{1, 2, 6}));
    w.w2.hide();
    w.w2.show();
    QCOMPARE(visibleFriendItems(w.w2), (QList<int>{1, 6, 30}));
    // The ampersand is doubled so the menu shows it literally instead of as a mnemonic.
    QCOMPARE(w.w2.friendItem(30)->text(), u"A&&B"_s);
}

void TestForm2::documentCompleteRemovesTempFileAndCaptures() {
    Windows w;
    QStringList checked;
    // The hook records each captured page so the test can wait for the capture.
    w.w2.CheckCharacterPage = [&](const QString& page, const CharacterPageInfo&) {
        checked << page;
    };
    {
        // An old temp.htm is left here; a finished load must remove it.
        QFile temp(w.dir.file(u"temp.htm"_s));
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.write("old copy");
    }
    QVERIFY(!w.w2.isVisible());
    QVERIFY(load(w.w2, u"data:text/html,<title>T</title><p>hello"_s));
    QVERIFY(w.w2.isVisible()); // a load shows W2
    QVERIFY(!QFile::exists(w.dir.file(u"temp.htm"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 5000);
    QCOMPARE(checked.first(), w.w2.Memo1().text());
    // The capture matches Memo1 and holds the page as markup with upper-case tags.
    QVERIFY2(checked.first().contains(u"<P>hello</P>"_s), qPrintable(checked.first()));
    QCOMPARE(w.w2.UrlEdit->text(), w.w2.WebB2().LocationURL());
    QVERIFY(w.logged().isEmpty());

    // While a rewritten copy is loading, the field keeps the address it had.
    w.w2.setFollowAddress(false);
    const QString shown = w.w2.UrlEdit->text();
    QVERIFY(load(w.w2, u"data:text/html,<p>second"_s));
    QCOMPARE(w.w2.UrlEdit->text(), shown);
}

void TestForm2::lockedTempFileIsLoggedAndCaptureGoesOn() {
    Windows w;
    QStringList checked;
    w.w2.CheckCharacterPage = [&](const QString& page, const CharacterPageInfo&) {
        checked << page;
    };
    // A folder of that name with something in it can't be removed as a file.
    QVERIFY(QDir(w.dir.path()).mkpath(u"temp.htm/inner"_s));
    QVERIFY(load(w.w2, u"data:text/html,<p>x"_s));
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 5000);
    QCOMPARE(w.logged().size(), 1);
    // The failed removal is logged once with the native path, and the capture still runs.
    QVERIFY2(w.logged().first().endsWith(u" Оштбка I/O "_s +
                                         QDir::toNativeSeparators(w.dir.file(u"temp.htm"_s))),
             qPrintable(w.logged().first()));
}

void TestForm2::addressFieldLoadsOnEnter() {
    Windows w;
    QSignalSpy done(&w.w2.WebB2(), &Browser::DocumentComplete);
    w.w2.UrlEdit->setText(u"data:text/html,<p>typed"_s);
    // Return in the address field loads the typed address.
    QTest::keyClick(w.w2.UrlEdit, Qt::Key_Return);
    QVERIFY(done.wait(10000));
    QVERIFY(w.w2.WebB2().LocationURL().startsWith(u"data:text/html,"_s));
    // "Обновить" loads the field's address anew.
    w.w2.UrlEdit->setText(u"data:text/html,<p>again"_s);
    w.w2.XPButton2->click();
    QVERIFY(done.wait(10000));
    QVERIFY(w.w2.WebB2().LocationURL().contains(u"again"_s));
}

void TestForm2::copyWithoutARuleIsNotRewrittenAgain() {
    // Nothing can be reached, and nothing needs to be.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 1));
    Windows w;
    QSignalSpy done(&w.w2.WebB2(), &Browser::DocumentComplete);
    // Addresses go out in Windows-1251, so the page says so.
    w.w2.WebB2().Navigate(
        u"data:text/html;charset=windows-1251,<title>Информация о Zed</title><p>no rule"_s);
    // After the page loads, W2 moves on to a file: address. That second completion is the copy it
    // made.
    QTRY_VERIFY_WITH_TIMEOUT(w.w2.WebB2().LocationURL().startsWith(u"file:"_s), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 15000);
    // Following the address resumes once the copy is in.
    QTRY_VERIFY_WITH_TIMEOUT(w.w2.FollowAddress(), 5000);
    // A further 1.5 s shows that no third load follows.
    QTest::qWait(1500);
    QCOMPARE(done.size(), 2); // its own copy is left as it is
    QVERIFY(!w.w2.Memo1().text().contains(u"Сила удара:"_s));
    QVERIFY(!QFile::exists(w.dir.file(u"temp.htm"_s)));
    // No summary, so the photo list is left for a page that has one.
    QCOMPARE(w.logged(), QStringList());
    // The proxy is reset so later tests in the same process reach the network as usual.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Runs the test slots under the engine-aware main defined in enginetestmain.h.
ORVIX_ENGINE_TEST_MAIN(TestForm2)
#include "tst_form2.moc"
