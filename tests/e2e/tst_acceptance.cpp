// The acceptance walk: one run of the program against the world, every subsystem used once
// through its widgets as a user would, each step judged by what the world saw and holds.
#include "actions/backpackpanel.h"
#include "actions/phrasespanel.h"
#include "actions/takeoffpanel.h"
#include "app/form1.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "settings/settingspanel.h"
#include "widgets/floatingpanel.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "realclick.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// The account saved in slot 1 of the configuration; the tests expect it as the caption of the
// account menu's first item and look the character up in the world under this login.
const QString kLogin = u"Вася"_s;

// Walks a menu bar by captions, one level per entry of `path`, and returns the last level's
// action, or null when a caption is missing or `path` is empty. Where captions repeat within one
// menu the last match wins, since the inner loop goes on after a hit. An action with no submenu
// leaves an empty list, so a longer path fails at the next step. Example: {"Информация", "Форумы",
// "Форум Krall"} goes down two submenus and returns the third action.
QAction* menuEntry(QMenuBar* bar, const QStringList& path) {
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (a->text() == caption)
                found = a;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

} // namespace

// Qt Test runs these slots in declaration order, and each one starts from the state the one before
// left: the program started, the account logged in, panels shown or hidden, settings changed. None
// of them can run alone or in another order.
class TestAcceptance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUpWithASavedConfiguration();
    void loginFromTheAccountMenu();
    void miniMapMovesTheCharacter();
    void phraseReachesTheChat();
    void backpackAndTakingOff();
    void friendsAndTheOnlineCheck();
    void w2AndItsLinks();
    void characterPageIsEnriched();
    void battleChatAndLogRedirect();
    void settingsSurviveARestart();
    void shutDownForgetsAccountsWhenAsked();

private:
    void startProgram();
    void stopProgram();
    // Clicks the centre of the main window's child with that object name; a missing widget fails
    // with the name as the message.
    void click(const QString& label) {
        auto* widget = m_e2e.window->findChild<QWidget*>(label);
        QVERIFY2(widget, qPrintable(label));
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Called inside the QTRY loops, so each retry asks the world again.
    QJsonObject me() { return m_e2e.world.character(kLogin); }

    E2eFixture m_e2e;
};

// Starts the world and writes the program folder with the configuration the later tests rely on:
// account 1, three friends, one phrase, the chat colour, the online check and the analyser choice.
void TestAcceptance::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    ConfigList saved;
    saved.setLine(layout::accountLoginLine(1), kLogin);
    saved.setLine(layout::accountPasswordLine(1), u"vasya"_s);
    // Friend slots 1 to 3. The restart tests read names back by these slot numbers, and the online
    // check expects the online friends listed in this order.
    saved.setLine(layout::friendLine(1), u"Knight"_s);
    saved.setLine(layout::friendLine(2), u"Тестер"_s);
    saved.setLine(layout::friendLine(3), u"demo"_s);
    saved.setLine(layout::phraseLine(1), u"Всем привет!"_s);
    saved.setLine(layout::kChatColorLine, u"Navy"_s);
    // The friends check at start-up, every 2 minutes.
    saved.setLine(layout::kCheckOnlineLine, u"ok"_s);
    saved.setLine(layout::kOnlineMinutesLine, u"2"_s);
    // The analyser choice 4 shows as the fourth radio button, RB[3], as the start-up test checks.
    saved.setLine(layout::kAnalyserLine, u"4"_s);
    QVERIFY(m_e2e.makeProgramFolder(saved));
}

// Closes whatever the last test left open before the folder is removed.
void TestAcceptance::cleanupTestCase() {
    stopProgram();
    m_e2e.removeProgramFolder();
}

// Each call builds a fresh set of windows. The restart tests call it after stopProgram, so
// whatever they find afterwards came only through what the previous run left in the program
// folder.
void TestAcceptance::startProgram() {
    m_e2e.buildWindows();
    m_e2e.window->ShowEntryPage();
    QVERIFY(QTest::qWaitForWindowExposed(m_e2e.window.get()));
}

void TestAcceptance::stopProgram() {
    m_e2e.closeWindows();
}

// Тестер is set online before the start, so the check sent at start-up counts one friend. `since`
// is taken before the windows exist, so only this run's requests count.
void TestAcceptance::startUpWithASavedConfiguration() {
    m_e2e.world.setOnline(u"Тестер"_s, true);
    const int since = m_e2e.world.lastSeq();
    startProgram();
    QVERIFY(m_e2e.alerts.warnings.isEmpty());
    QCOMPARE(m_e2e.window->findChild<QAction*>(u"N01"_s)->text(), kLogin);
    QVERIFY(m_e2e.window->settings().XPCheckBox1->isChecked());
    QVERIFY(m_e2e.window->settings().RB[3]->isChecked());
    // The saved check went out at once and its answer is shown.
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/cgi-bin/orvix/login.pl"_s).isEmpty(),
        15000);
    auto* label7 = m_e2e.window->findChild<QLabel*>(u"XPLabel7"_s);
    QTRY_COMPARE_WITH_TIMEOUT(label7->text(), u"Знакомых OnLine - 1"_s, 15000);
}

void TestAcceptance::loginFromTheAccountMenu() {
    const int since = m_e2e.world.lastSeq();
    // Found by caption as the user would pick it; the login must bring exactly one request to
    // /enter.pl, and it must be a POST.
    menuEntry(m_e2e.window->menuBar(), {u"Авторизация"_s, kLogin})->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.world.isOnline(kLogin), 15000);
    const auto posts = m_e2e.requestsTo(since, m_e2e.hosts.main, u"/enter.pl"_s);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().value(u"method"_s).toString(), u"POST"_s);
}

// The move is judged by the room the world records for the character, not by anything the panel
// shows.
void TestAcceptance::miniMapMovesTheCharacter() {
    click(u"XPLabel2"_s);
    auto* hall =
        m_e2e.window->findChild<QWidget*>(u"PanelMap"_s)->findChild<QPushButton*>(u"XPButton6"_s);
    QCOMPARE(hall->text(), u"Зал войнов 1"_s);
    QTest::mouseClick(hall, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.roomOf(kLogin), 5, 15000);
}

// Opens the phrases panel and clicks phrase 1. The world's chat must gain exactly one line,
// counted from before the click, carrying the saved phrase, the saved colour and the account's
// login, all set in initTestCase.
void TestAcceptance::phraseReachesTheChat() {
    const int lines = m_e2e.world.chat().size();
    click(u"XPLabel6"_s);
    QTest::mouseClick(m_e2e.window->phrases().phrase(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.chat().size(), lines + 1, 15000);
    const QJsonObject line = m_e2e.world.chat().last().toObject();
    QCOMPARE(line.value(u"text"_s).toString(), u"Всем привет!"_s);
    QCOMPARE(line.value(u"color"_s).toString(), u"Navy"_s);
    QCOMPARE(line.value(u"login"_s).toString(), kLogin);
}

// Puts the helmet on from the backpack and takes it off through the take-off panel, judging each
// step by the world's worn map gaining and then losing w9. The row's text is waited for, since the
// row fills in only after the click. The take-off button is captioned by its slot, not by the
// item. XPLabel5 is clicked twice, to show the panel and then again after the helmet is off;
// HideAndFlag keeps the backpack's hidden flag in step, so a later XPLabel13 click shows it again.
void TestAcceptance::backpackAndTakingOff() {
    click(u"XPLabel13"_s);
    BackpackPanel& backpack = m_e2e.window->backpack();
    QTRY_VERIFY_WITH_TIMEOUT(backpack.row(1)->text() == u"Шлем стражника"_s, 15000);
    QTest::mouseClick(backpack.row(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(me().value(u"worn"_s).toObject().value(u"w9"_s).toString(),
                              u"Шлем стражника"_s, 15000);
    click(u"XPLabel5"_s);
    auto* helmet = m_e2e.window->takeOff().findChild<QPushButton*>(u"XPButton25"_s);
    QCOMPARE(helmet->text(), u"Шапка"_s);
    QTest::mouseClick(helmet, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!me().value(u"worn"_s).toObject().contains(u"w9"_s), 15000);
    click(u"XPLabel5"_s);
    backpack.HideAndFlag();
}

// demo goes online in the world, and the first item of the label's right-click menu runs the check
// again without waiting for the 2-minute timer, so the count goes from 1 to 2. The menu event is
// sent to the label directly, and the popup is hidden before its action fires. Only visible items
// of the online menu count, and they must be exactly the two online friends, in saved order.
void TestAcceptance::friendsAndTheOnlineCheck() {
    m_e2e.world.setOnline(u"demo"_s, true);
    auto* label7 = m_e2e.window->findChild<ClickLabel*>(u"XPLabel7"_s);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3),
                           label7->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(label7, &menu);
    QMenu& refer = m_e2e.window->friendsOnline().PopOnRefer();
    QTRY_VERIFY_WITH_TIMEOUT(refer.isVisible(), 2000);
    QAction* refresh = refer.actions().first();
    refer.hide();
    refresh->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(label7->text(), u"Знакомых OnLine - 2"_s, 15000);
    QStringList listed;
    for (QAction* item : m_e2e.window->friendsOnline().PopOn().actions())
        if (item->isVisible())
            listed << item->text();
    QCOMPARE(listed, (QStringList{u"Тестер"_s, u"demo"_s}));
}

// The forum answers 2 seconds late. The test waits for the request, then for the address field and
// then for the page text in Memo1, so a page copy taken before the late answer arrives fails. The
// newspaper item is taken from the main window's menu, yet W2's address must change to it. "<"
// must then bring the forum back, and no log line may contain the GoBack error text.
void TestAcceptance::w2AndItsLinks() {
    m_e2e.w2->show();
    // No clearing of the engine's cache here: it runs on its own time and, landing while the
    // forum loads, drops that load. The program fetches the game's pages fresh anyway.
    // A forum that answers late, as any does on a busy machine.
    m_e2e.world.delay(u"krallcity.tarvo.test/forum/"_s, 2000);
    const int since = m_e2e.world.lastSeq();
    QAction* krall =
        menuEntry(m_e2e.w2->menuBar(), {u"Информация"_s, u"Форумы"_s, u"Форум Krall"_s});
    QVERIFY(krall);
    krall->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_e2e.requestsTo(since, m_e2e.hosts.krall, u"/forum/"_s).isEmpty(),
                             15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), u"http://krallcity.tarvo.test/forum/"_s,
                              15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->Memo1().text().contains(u"Форум"_s), 15000);
    m_e2e.world.delay(QString(), 0);
    menuEntry(m_e2e.window->menuBar(), {u"Информация"_s, u"Газеты"_s, u"Pellum"_s})->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), u"http://www.orvix.test/tarvo/news/"_s,
                              15000);
    // "<" goes back to the forum.
    QTest::mouseClick(m_e2e.w2->XPButton1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), u"http://krallcity.tarvo.test/forum/"_s,
                              15000);
    QVERIFY(m_e2e.window->log().lines().filter(u"Ошибка - GoBack"_s).isEmpty());
}

// Opening a friend from the friends menu must fetch the info page once and two pages from the
// makers' host. W2 must show a local file: page whose text holds the enriched strength line, and
// the clipboard must hold the private prefix. The address field must still end on the game's info
// address, even though W2's location is a file URL.
void TestAcceptance::characterPageIsEnriched() {
    const int since = m_e2e.world.lastSeq();
    QAction* knight = menuEntry(m_e2e.window->menuBar(), {u"Tarvoовцы"_s, u"Knight"_s});
    QVERIFY(knight);
    knight->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                                 m_e2e.w2->Memo1().text().contains(u"Сила удара: 10-13"_s),
                             20000);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s).size(), 1);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/orvix/foto/all2.htm"_s).size(), 1);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/orvix/foto/sirkn.htm"_s).size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [Knight] "_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(),
                              u"http://www.tarvo.test/inf.pl?login=Knight"_s, 5000);
}

// List2 shows team 1 and List1 team 2, so List2 holds demo here. With the account on team 2, the
// allies caption is on XPGroupBox15; in tst_e2e_battle, where the account is on team 1, it is on
// XPGroupBox16.
void TestAcceptance::battleChatAndLogRedirect() {
    m_e2e.world.set(kLogin, u"battle=walk1&team=2"_s);
    m_e2e.world.set(u"demo"_s, u"battle=walk1&team=1&level=4"_s);
    click(u"XPLabel16"_s);
    BattleChatPanel& battle = m_e2e.window->battleChat();
    QTRY_COMPARE_WITH_TIMEOUT(battle.List2->count(), 1, 15000);
    QCOMPARE(battle.XPGroupBox15->title(), u"Союзники: - (1)"_s);
    QCOMPARE(battle.XPGroupBox16->title(), u"Противники: - (1)"_s);
    // Pick with the left button, then the right button puts the pick's prefix in.
    const QPoint entry = battle.List2->visualItemRect(battle.List2->item(0)).center();
    RealClick(battle.List2->viewport(), Qt::LeftButton, entry);
    RealClick(battle.List2->viewport(), Qt::RightButton, entry);
    QCOMPARE(battle.MemoChatInBattle->toPlainText(), u" private [demo] "_s);
    battle.MemoChatInBattle->moveCursor(QTextCursor::End);
    QTest::keyClicks(battle.MemoChatInBattle, "gl hf");
    const int lines = m_e2e.world.chat().size();
    QTest::keyClick(battle.MemoChatInBattle, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.chat().size(), lines + 1, 15000);
    QCOMPARE(m_e2e.world.chat().last().toObject().value(u"text"_s).toString(),
             u"private [demo] gl hf"_s);

    // The analyser setting "Tarvo": the plain log, opened by the link under "Нет" first, goes on
    // to the game's own analyser.
    m_e2e.window->settings().RB[2]->setChecked(true);
    const int since = m_e2e.world.lastSeq();
    m_e2e.w2->WebB2().Navigate(u"http://www.tarvo.test/logs.pl?log=walk1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(),
                              u"http://www.tarvo.test/logs.pl?analiz=walk1"_s, 15000);
    // Two requests: the plain log that W2 opened and the analysed one it went on to.
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/logs.pl"_s).size(), 2);
    QTest::mouseClick(battle.XPButton52, Qt::LeftButton);
}

// Changes three settings through the panel's widgets, closes it with XPButton45, closes the main
// window and builds the program again. After the restart, Check3 is judged by the box and by the
// Esc timer running, and the interval by the label and by the timer period, 3 × 60000 = 180000 ms.
// The second analyser button must be checked, and the account and friends must be untouched.
void TestAcceptance::settingsSurviveARestart() {
    QAction* settingsItem = m_e2e.window->findChild<QAction*>(u"N34"_s);
    settingsItem->trigger();
    SettingsPanel& s = m_e2e.window->settings();
    QVERIFY(s.isVisible());
    QTest::mouseClick(s.Check3, Qt::LeftButton);
    QTest::mouseClick(s.XPLabel11, Qt::LeftButton); // 2 -> 3 minutes
    QTest::mouseClick(s.RB[1], Qt::LeftButton);     // Velnar
    QTest::mouseClick(s.XPButton45, Qt::LeftButton);
    QVERIFY(!s.isVisible());
    // close() must return true, meaning the main window accepted closing, before stopProgram takes
    // the windows down.
    QVERIFY(m_e2e.window->close());
    stopProgram();

    startProgram();
    SettingsPanel& again = m_e2e.window->settings();
    QVERIFY(again.Check3->isChecked());
    QVERIFY(m_e2e.window->TimerEsc().isActive());
    QCOMPARE(again.XPLabel10->text(), u"3"_s);
    QCOMPARE(m_e2e.window->friendsOnline().TimerOnChar().interval(), 3 * 60000);
    QVERIFY(again.RB[1]->isChecked());
    QCOMPARE(m_e2e.window->findChild<QAction*>(u"N01"_s)->text(), kLogin);
    QCOMPARE(m_e2e.window->friends().name(1), u"Knight"_s);
}

// Once ticked, Check1 reads "Не сохранять L/P". After the restart the first account item is hidden
// and both account lines of the configuration are empty, while the friends, the phrase and the
// ticked box itself remain.
void TestAcceptance::shutDownForgetsAccountsWhenAsked() {
    m_e2e.window->findChild<QAction*>(u"N34"_s)->trigger();
    SettingsPanel& s = m_e2e.window->settings();
    QTest::mouseClick(s.Check1, Qt::LeftButton);
    QCOMPARE(s.Check1->text(), u"Не сохранять L/P"_s);
    QTest::mouseClick(s.XPButton45, Qt::LeftButton);
    QVERIFY(m_e2e.window->close());
    stopProgram();

    startProgram();
    QVERIFY(!m_e2e.window->findChild<QAction*>(u"N01"_s)->isVisible());
    QCOMPARE(m_e2e.window->configList().line(layout::accountLoginLine(1)), QString());
    QCOMPARE(m_e2e.window->configList().line(layout::accountPasswordLine(1)), QString());
    // Everything else is still there.
    QCOMPARE(m_e2e.window->friends().name(2), u"Тестер"_s);
    QCOMPARE(m_e2e.window->configList().line(layout::phraseLine(1)), u"Всем привет!"_s);
    QVERIFY(m_e2e.window->settings().Check1->isChecked());
}

ORVIX_ENGINE_TEST_MAIN(TestAcceptance)
#include "tst_acceptance.moc"
