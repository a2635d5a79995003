/*
 * Drives the friend features end to end through the real main window, W2, the web engine and the
 * fixture's local world, whose request log each test reads back from a sequence number taken with
 * lastSeq just before acting. initTestCase starts the world, makes the program folder and builds
 * the windows once, and every test then shares that one window pair. Settings such as Check2, W2's
 * Self/New mode and the friends config lines therefore carry from one test to the next unless a
 * test resets them. Tests act through menus, labels and buttons, then compare logged queries with
 * wire's encoding, and check label texts, menu items and the clipboard.
 */
#include "app/form1.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "info/infolinks.h"
#include "settings/settingspanel.h"
#include "widgets/floatingpanel.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// A name's bytes as the world's log shows them: one code point per Windows-1251 byte, the way
// the client percent-encodes it.
QString wire(const QString& text) {
    // Builds the expected query text byte by byte from the Windows-1251 encoding. Bytes above 0x7F
    // and the space become %XX with two upper-case hex digits, and every other ASCII byte is kept
    // as it is, so a space gives %20 and each non-ASCII letter gives one escape. Characters such
    // as &, = and # are not escaped here, which is why the refresh test writes the escapes for its
    // odd names out by hand.
    QString out;
    for (const char c : cp1251::encode(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x7F || byte == ' ')
            out += u"%%1"_s.arg(byte, 2, 16, QChar(u'0')).toUpper();
        else
            out += QChar(byte);
    }
    return out;
}

// Collects every visible top-level QWebEngineView. Counting them before and after a click tells
// whether a page opened a window of its own rather than loading in an existing browser.
QList<QWebEngineView*> ownWindows() {
    QList<QWebEngineView*> views;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(w); view && view->isVisible())
            views << view;
    return views;
}

// Points at the element and clicks it, as a user would, so the engine sees a real gesture.
bool clickElement(QWebEngineView* view, const QString& id) {
    // Asks the page for the element's centre in viewport coordinates after scrolling it into view,
    // and waits up to 5 seconds for the script's answer. Any answer that is not a two-value list,
    // such as the result of a script that failed because the id was not found, returns false
    // without clicking.
    QVariant rect;
    bool done = false;
    view->page()->runJavaScript(
        u"(function () { const e = document.getElementById('%1'); e.scrollIntoView();"
        u" const r = e.getBoundingClientRect();"
        u" return [r.left + r.width / 2, r.top + r.height / 2]; })()"_s.arg(id),
        [&](const QVariant& r) {
            rect = r;
            done = true;
        });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return false;
    const QVariantList xy = rect.toList();
    if (xy.size() != 2)
        return false;
    // The engine swaps its input widget when a page of another origin comes in.
    QPointer<QWidget> input = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(xy[0].toInt(), xy[1].toInt());
    // Moving the pointer first gives the page a hover before the click, as a real user's pointer
    // would.
    QTest::mouseMove(input, at);
    QTest::qWait(100); // the status text of the link under the pointer
    // The QPointer becomes null if the engine replaced its input widget during the wait; the click
    // is then abandoned instead of being sent to a deleted widget.
    if (!input)
        return false;
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
    return true;
}

} // namespace

// Friends, the online check and W2 through the real widgets, the engine and the world.
class TestFriendsSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs these slots in declaration order on the same window pair. This first one
    // expects the friends editor to open at entry 1, so it must run before any test fills the
    // list.
    void friendSavedInTheEditorOpensInW2();
    void refreshCountsTheFriendsOnline();
    void periodicCheckSendsEveryInterval();
    void newWindowsLandInW2OrTheirOwn_data();
    void newWindowsLandInW2OrTheirOwn();
    void searchWithAnEmptyName();

private:
    bool loadIn(Browser& browser, const QString& address);
    // Returns the submenu of the first menu-bar action whose text matches exactly, or nullptr when
    // there is none, which the callers check with QVERIFY.
    QMenu* mainMenu(const QString& title);

    E2eFixture m_e2e;
};

void TestFriendsSession::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    QVERIFY(m_e2e.makeProgramFolder());
    m_e2e.buildWindows();
    // Waiting for exposure gives later activation checks, such as the active-window comparison, a
    // window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_e2e.window.get()));
}

void TestFriendsSession::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

bool TestFriendsSession::loadIn(Browser& browser, const QString& address) {
    return E2eFixture::load(browser, address, 15000);
}

QMenu* TestFriendsSession::mainMenu(const QString& title) {
    for (QAction* a : m_e2e.window->menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

void TestFriendsSession::friendSavedInTheEditorOpensInW2() {
    // Entry 0 of this menu is the editor item, so the first saved friend is expected at index 1 of
    // the menu.
    QMenu* friends = mainMenu(u"Tarvoовцы"_s);
    QVERIFY(friends);
    QAction* edit = friends->actions().value(0);
    QCOMPARE(edit->text(), u"Ред. список..."_s);
    edit->trigger();
    FriendsEditor& editor = m_e2e.window->friends().editor();
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.SP1->value(), 1);
    editor.TarvooffEdit1->setText(u"Ёжик в тумане"_s);
    // Clicking XPButton3 advances SP1 from 1 to 2, which is the visible sign that entry 1 was
    // taken.
    QTest::mouseClick(editor.XPButton3, Qt::LeftButton);
    QCOMPARE(editor.SP1->value(), 2);
    editor.XPButton4->click();

    QAction* mainEntry = friends->actions().value(1);
    QVERIFY(mainEntry->isVisible());
    QCOMPARE(mainEntry->text(), u"Ёжик в тумане"_s);
    m_e2e.w2->show(); // W2's menu catches up when it comes up
    QAction* w2Entry = m_e2e.w2->friendItem(1);
    QVERIFY(w2Entry->isVisible());
    QCOMPARE(w2Entry->text(), u"Ёжик в тумане"_s);
    m_e2e.w2->hide();

    // The clipboard is first set to unrelated text, so the later comparison proves the friend
    // entry wrote the private prefix itself.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    m_e2e.window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_e2e.window.get());
    const int since = m_e2e.world.lastSeq();
    // The spy is created before the trigger so the load's completion signal cannot be missed.
    QSignalSpy done(&m_e2e.w2->WebB2(), &Browser::DocumentComplete);
    w2Entry->trigger();
    QVERIFY(done.wait(15000));
    QVERIFY(m_e2e.w2->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), m_e2e.w2.get()); // W2 comes to the front
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [Ёжик в тумане] "_s);
    const auto pages = m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s);
    QCOMPARE(pages.size(), 1);
    // Exactly one /inf.pl request must reach the world, and its query is login= followed by the
    // name's Windows-1251 escapes as wire builds them.
    QCOMPARE(pages.first().value(u"query"_s).toString(), u"login="_s + wire(u"Ёжик в тумане"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->Memo1().text().contains(u"Информация о Ёжик в тумане"_s),
                             5000);
    // The address field shows the readable name rather than the escapes that went over the wire.
    QCOMPARE(m_e2e.w2->UrlEdit->text(), u"http://www.tarvo.test/inf.pl?login=Ёжик в тумане"_s);
}

void TestFriendsSession::refreshCountsTheFriendsOnline() {
    ConfigList& config = m_e2e.window->configList();
    config.setLine(layout::friendLine(1), u"Вася"_s);
    config.setLine(layout::friendLine(2), u"Тестер"_s);
    // A "%" that starts no escape and a name shaped like more query fields: neither may cost
    // the other friends their answer.
    config.setLine(layout::friendLine(3), u"5%off"_s);
    config.setLine(layout::friendLine(4), u"x&login1=pwn#"_s);
    config.setLine(layout::friendLine(5), u"demo"_s);
    m_e2e.window->friends().LoadFriends();
    m_e2e.world.setOnline(u"Вася"_s, true);
    m_e2e.world.setOnline(u"Тестер"_s, false);
    m_e2e.world.setOnline(u"demo"_s, true);

    auto* label = m_e2e.window->findChild<ClickLabel*>(u"XPLabel7"_s);
    QVERIFY(label);
    const int since = m_e2e.world.lastSeq();
    // A synthetic context-menu event opens PopOnRefer the way a right-click on the label would;
    // the menu is then hidden and its first action triggered directly.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(3, 3),
                                label->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(label, &menuEvent);
    QMenu& refer = m_e2e.window->friendsOnline().PopOnRefer();
    QTRY_VERIFY_WITH_TIMEOUT(refer.isVisible(), 2000);
    QAction* refresh = refer.actions().value(0);
    QCOMPARE(refresh->text(), u"Обновить..."_s);
    refer.hide();
    refresh->trigger();
    // The searching text is set at once, before any answer from the world arrives.
    QCOMPARE(label->text(), u"Поиск..."_s);
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), u"Знакомых OnLine - 2"_s, 15000);

    const auto asked = m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/cgi-bin/orvix/login.pl"_s);
    QCOMPARE(asked.size(), 1);
    const QString query = asked.first().value(u"query"_s).toString();
    // Each name is followed by CR LF as %0D%0A, and the odd names' %, &, = and # appear as %25,
    // %26, %3D and %23. Only the prefix is compared because the query goes on after the final &.
    const QString names = u"login1=qvk&text="_s + wire(u"Вася"_s) + u"%0D%0A"_s +
                          wire(u"Тестер"_s) + u"%0D%0A5%25off%0D%0Ax%26login1%3Dpwn%23%0D%0A"_s +
                          u"demo%0D%0A&"_s;
    QVERIFY2(query.startsWith(names), qPrintable(query));

    FriendsOnline& online = m_e2e.window->friendsOnline();
    QStringList listed;
    for (QAction* item : online.PopOn().actions())
        if (item->isVisible())
            listed << item->text();
    // Only visible menu items count, and they keep friend order, so the offline and unmarked names
    // must be hidden.
    QCOMPARE(listed, (QStringList{u"Вася"_s, u"demo"_s}));
    // The label drops the list down; an item gives the prefix.
    QTest::mouseClick(label, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(online.PopOn().isVisible(), 2000);
    online.PopOn().hide();
    online.item(5)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [demo] "_s);
}

void TestFriendsSession::periodicCheckSendsEveryInterval() {
    SettingsPanel& settings = m_e2e.window->settings();
    FriendsOnline& online = m_e2e.window->friendsOnline();
    // Scaling a minute to 400 ms makes the "1" typed into XPLabel10 a 400 ms period, as the
    // interval check confirms.
    online.setMillisecondsPerMinute(400);
    settings.XPLabel10->setText(u"1"_s);
    const int since = m_e2e.world.lastSeq();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(settings.XPCheckBox1, Qt::LeftButton);
    QVERIFY(settings.XPCheckBox1->isChecked());
    QCOMPARE(online.TimerOnChar().interval(), 400);
    // At least four requests means the one sent when the box is ticked plus three timed ones,
    // which is why the elapsed time below must cover three periods, 3 × 400 × 95 / 100 = 1140 ms.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/cgi-bin/orvix/login.pl"_s).size() >= 4,
        10000);
    // One at once, then one a period: three periods at least (a coarse timer may be 5% early).
    QVERIFY2(clock.elapsed() >= 3 * 400 * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    QTest::mouseClick(settings.XPCheckBox1, Qt::LeftButton);
    QVERIFY(!online.TimerOnChar().isActive());
    // The real minute is restored so that later tests are not flooded by the fast timer.
    online.setMillisecondsPerMinute(60000);
    // Every request is its own: each carries a cache-buster of its own.
    QStringList queries;
    for (const auto& r : m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/cgi-bin/orvix/login.pl"_s))
        queries << r.value(u"query"_s).toString();
    // The set is as large as the list only when no two logged queries are equal.
    QCOMPARE(QSet<QString>(queries.begin(), queries.end()).size(), queries.size());
}

void TestFriendsSession::newWindowsLandInW2OrTheirOwn_data() {
    // fromMain picks the browser whose link is clicked; ownWindow asks for a window of its own,
    // through Check2 for the main window or through W2's New mode; query is the expected /forum/
    // query, empty except for the script row.
    QTest::addColumn<bool>("fromMain");
    QTest::addColumn<bool>("ownWindow");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("query");
    QTest::newRow("main window link to W2") << true << false << u"newwin"_s << QString();
    QTest::newRow("main window, Check2: own window") << true << true << u"newwin"_s << QString();
    QTest::newRow("W2 link, Self") << false << false << u"newwin"_s << QString();
    QTest::newRow("W2 script, Self") << false << false << u"scriptwin"_s << u"from=script"_s;
    QTest::newRow("W2 link, New: own window") << false << true << u"newwin"_s << QString();
}

void TestFriendsSession::newWindowsLandInW2OrTheirOwn() {
    QFETCH(bool, fromMain);
    QFETCH(bool, ownWindow);
    QFETCH(QString, element);
    QFETCH(QString, query);
    m_e2e.window->settings().Check2->setChecked(fromMain && ownWindow);
    // XPButton5 toggles W2 between Self and New. It is clicked only when OpenInSelf equals
    // ownWindow, that is when the current mode is the wrong one, so a Self row leaves OpenInSelf
    // true and a New row leaves it false.
    if (!fromMain && m_e2e.w2->OpenInSelf() == ownWindow)
        m_e2e.w2->XPButton5->click();

    const QString page = Hosts::base(m_e2e.hosts.main) + u"inf.pl?login=demo"_s;
    Browser& from = fromMain ? m_e2e.window->WebB() : m_e2e.w2->WebB2();
    QVERIFY(loadIn(from, page));
    // W2 is set to a blank page so that the later check that it shows /forum/ cannot pass on a
    // page left over from an earlier row.
    m_e2e.w2->WebB2().Navigate(u"about:blank"_s);
    QTest::qWait(200);
    const QList<QWebEngineView*> before = ownWindows();
    const int since = m_e2e.world.lastSeq();
    QWebEngineView* view = fromMain ? m_e2e.window->findChild<QWebEngineView*>(u"WebB"_s)
                                    : m_e2e.w2->findChild<QWebEngineView*>(u"WebB2"_s);
    if (!fromMain) {
        // W2 turns the card into its enriched copy first; the click goes to that.
        QSignalSpy done(&from, &Browser::DocumentComplete);
        from.Navigate(page);
        QTRY_VERIFY_WITH_TIMEOUT(from.LocationURL().startsWith(u"file:"_s) && done.size() >= 2,
                                 15000);
    }
    QVERIFY(clickElement(view, element));
    // The first /forum/ request after since is the click's own, and its query tells a link from
    // the script route.
    QTRY_VERIFY_WITH_TIMEOUT(!m_e2e.requestsTo(since, m_e2e.hosts.main, u"/forum/"_s).isEmpty(),
                             15000);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/forum/"_s).first().value(u"query"_s),
             query);
    if (ownWindow) {
        QTRY_COMPARE_WITH_TIMEOUT(ownWindows().size(), before.size() + 1, 5000);
        // Every newly opened view is checked and closed so the next row starts from the same
        // window count.
        for (QWebEngineView* v : ownWindows())
            if (!before.contains(v) && v->window() != m_e2e.w2.get()) {
                // Its title names the page it shows.
                QTRY_VERIFY_WITH_TIMEOUT(v->windowTitle().startsWith(u"Форум"_s), 10000);
                QVERIFY(v->windowTitle().endsWith(u" - Orvix - Dazu"_s));
                v->close();
            }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL().contains(u"/forum/"_s), 15000);
        QVERIFY(m_e2e.w2->isVisible());
        QCOMPARE(ownWindows().size(), before.size());
    }
    // Only Check2 is reset here; W2's mode is set by each row itself at its start.
    m_e2e.window->settings().Check2->setChecked(false);
}

void TestFriendsSession::searchWithAnEmptyName() {
    QMenu* info = mainMenu(u"Информация"_s);
    QVERIFY(info);
    info->actions().value(0)->trigger();
    QVERIFY(m_e2e.window->info().panel().isVisible());
    const int since = m_e2e.world.lastSeq();
    // The search is started with the name field left empty, so the world must receive login= with
    // no value.
    QTest::mouseClick(m_e2e.window->info().panel().XPButton48, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s).isEmpty(),
                             15000);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s).first().value(u"query"_s),
             u"login="_s);
    // The card is shown in its enriched copy; the field keeps the game's address.
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s), 15000);
    QVERIFY2(m_e2e.w2->UrlEdit->text().endsWith(u"inf.pl?login="_s),
             qPrintable(m_e2e.w2->UrlEdit->text()));
    // An empty name still produces the private prefix, with empty brackets.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [] "_s);
}

ORVIX_ENGINE_TEST_MAIN(TestFriendsSession)
#include "tst_e2e_friends.moc"
