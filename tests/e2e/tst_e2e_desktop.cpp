/*
 * End-to-end tests that drive the program's main window, W2 and their panels against the running
 * test world and the real web engine, with real mouse and key events. Each test gets a fresh
 * program folder in init, which cleanup removes, and the world's request delay is reset both
 * before and after. A test seeds config.ex through seed before startProgram builds the windows
 * with a profile of their own, and closeProgram closes them as a user would. The helpers in the
 * anonymous namespace find actions by caption, walk menu paths with clicks, list the shown
 * captions and read back the stored config list, so it can be compared with what the window holds
 * in memory.
 */
#include "actions/phrasespanel.h"
#include "app/autorizepanel.h"
#include "battle/battlechatpanel.h"
#include "browser/browser.h"
#include "core/configlayout.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "desktop/loadprogress.h"
#include "desktop/servicemenu.h"
#include "friends/friendslist.h"
#include "info/infolinks.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"
#include "widgets/floatingpanel.h"

#include "accessiblename.h"
#include "e2efixture.h"
#include "enginetestmain.h"
#include "realclick.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Returns the first action whose text matches exactly, "&&" escapes included, or null when none
// does; callers pass captions as the menu stores them.
QAction* byText(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// Opens the menus along `path` with real clicks and clicks its last entry.
bool clickMenuPath(QMenuBar* bar, const QStringList& path) {
    // Only the first path element is looked up in the bar; a missing entry, or one without a
    // submenu, fails the walk before anything is clicked.
    QAction* top = byText(bar->actions(), path.first());
    if (!top || !top->menu())
        return false;
    // Clicks the centre of the entry's geometry in the bar, so the menu opens through the bar as a
    // user's click opens it, not through popup().
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    // Waits up to 5 s for the menu to show; false stops the walk, so the caller's QVERIFY fails
    // instead of clicking into a closed menu.
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        return false;
    // Starts at 1 because path.first() was the bar entry. For {"Сервис", "Цвет чата", "Teal"} it
    // clicks "Цвет чата" in the Сервис menu, waits for its submenu, then clicks "Teal".
    for (qsizetype i = 1; i < path.size(); ++i) {
        QAction* entry = byText(menu->actions(), path.at(i));
        // A disabled entry counts as failure, since clicking it would do nothing and the test
        // would then wait for an effect that never comes.
        if (!entry || !entry->isEnabled())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        // Only the entries before the last must open a submenu; the last is the action being
        // triggered.
        if (i + 1 < path.size()) {
            menu = entry->menu();
            if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
                return false;
        }
    }
    return true;
}

// Hidden actions are skipped, so a menu that keeps fixed slots and hides the unused ones compares
// equal to just its shown captions, in menu order.
QStringList visibleCaptions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        if (a->isVisible())
            out << a->text();
    return out;
}

// A missing or unreadable file gives an empty ConfigList, so a check against it fails on content
// instead of stopping here.
ConfigList storedList(const QString& file) {
    QFile f(file);
    ConfigList list;
    if (f.open(QIODevice::ReadOnly))
        list.setText(cp1251::decode(ConfigStore::DecodeFile(f.readAll())));
    return list;
}

} // namespace

// The program's own additions against the real engine and the world: the "Сервис" menu, the
// remembered windows, the load line, typing focus and the battle-log link's hint.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chatColourGoesWithPhrasesAndBattleMessages();
    void removedAccountLeavesMenuAndFile_data();
    void removedAccountLeavesMenuAndFile();
    void errorLogShowsTheRunsLines();
    void windowsComeBackWhereTheyWere_data();
    void windowsComeBackWhereTheyWere();
    void placeOffEveryScreenFallsBackToDesign();
    void progressLineShowsWhileASlowPageLoads_data();
    void progressLineShowsWhileASlowPageLoads();
    void openedPanelTakesTheTyping_data();
    void openedPanelTakesTheTyping();
    void logLinkHintFollowsTheAnalyser();
    void tarvoLogLinkOpensTheGamesAnalyser();

private:
    // QVERIFY inside a void helper only returns from the helper, so a failed save is reported but
    // the calling test goes on.
    void seed(const ConfigList& list) { QVERIFY(m_e2e.saveConfig(list)); }
    // Each start has a profile of its own, as a new run of the program would.
    void startProgram() {
        m_e2e.buildWindows({.ownProfile = true});
        // Waits until the main window is exposed, so that the real clicks that follow land on a
        // window that is shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_e2e.window.get()));
    }
    void closeProgram() {
        // close() going through the window's own close handling is what writes the remembered
        // places that windowsComeBackWhereTheyWere reads at the next start.
        QVERIFY(m_e2e.window->close());
        m_e2e.closeWindows();
    }

    E2eFixture m_e2e;
};

void TestDesktop::initTestCase() {
    QVERIFY(m_e2e.startWorld());
}

void TestDesktop::init() {
    // Clears any delay that an earlier test set, such as the one for slowpage=1, so it cannot slow
    // this test.
    m_e2e.world.delay(QString(), 0);
    // A new recorder, so each test sees only the alerts that it raised itself.
    m_e2e.alerts = RecordingAlerts();
    QVERIFY(m_e2e.makeProgramFolder());
}

void TestDesktop::cleanup() {
    // Reset again after the test as well, in case a test fails partway while its delay is still
    // set.
    m_e2e.world.delay(QString(), 0);
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

// Choosing Teal under Сервис › Цвет чата must be kept in memory and in config.ex, marked as
// checked, and carried by both battle messages and phrases.
void TestDesktop::chatColourGoesWithPhrasesAndBattleMessages() {
    ConfigList list;
    list.setLine(layout::phraseLine(1), u"Всем привет!"_s);
    seed(list);
    startProgram();
    QVERIFY(clickMenuPath(m_e2e.window->menuBar(), {u"Сервис"_s, u"Цвет чата"_s, u"Teal"_s}));
    QCOMPARE(m_e2e.window->configList().line(layout::kChatColorLine), u"Teal"_s);
    // The saved file already holds the colour, so the choice is written at once and not only when
    // the program closes.
    QCOMPARE(storedList(m_e2e.file(u"config.ex"_s)).line(layout::kChatColorLine), u"Teal"_s);
    QAction* teal = byText(m_e2e.window->service().colorMenu()->actions(), u"Teal"_s);
    QVERIFY(teal && teal->isChecked());

    // A battle message before the phrases panel was ever opened carries it already.
    BattleChatPanel& battle = m_e2e.window->battleChat();
    // Typed with a leading space; the world is expected to record "gl", so that space does not
    // reach the message.
    QTest::keyClicks(battle.MemoChatInBattle, " gl");
    // The chat length before sending is kept, so the wait below looks for exactly one new line.
    int lines = int(m_e2e.world.chat().size());
    QTest::keyClick(battle.MemoChatInBattle, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.chat().size(), lines + 1, 15000);
    QJsonObject line = m_e2e.world.chat().last().toObject();
    QCOMPARE(line.value(u"color"_s).toString(), u"Teal"_s);
    QCOMPARE(line.value(u"text"_s).toString(), u"gl"_s);

    // XPLabel6 opens the phrases panel; phrase 1 is the line seeded above.
    QTest::mouseClick(m_e2e.window->findChild<ClickLabel*>(u"XPLabel6"_s), Qt::LeftButton);
    QVERIFY(m_e2e.window->phrases().isVisible());
    lines = int(m_e2e.world.chat().size());
    QTest::mouseClick(m_e2e.window->phrases().phrase(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.chat().size(), lines + 1, 15000);
    line = m_e2e.world.chat().last().toObject();
    QCOMPARE(line.value(u"color"_s).toString(), u"Teal"_s);
    QCOMPARE(line.value(u"text"_s).toString(), u"Всем привет!"_s);
    // Phrases leave the pointer in the chosen colour's text colour.
    QCOMPARE(m_e2e.window->chat().PhraseFontColor(), QColor(0, 128, 128));
}

// The rows remove the first, a middle and the last of five accounts; the remaining logins close up
// toward slot 1 and slot 5 is left empty.
void TestDesktop::removedAccountLeavesMenuAndFile_data() {
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("left"); // logins of slots 1 to 5 afterwards
    QTest::newRow("newest") << u"Ann"_s
                            << QStringList{u"Bob"_s, u"Cat&Co"_s, u"Dan"_s, u"Eve"_s, {}};
    QTest::newRow("middle") << u"Cat&Co"_s
                            << QStringList{u"Ann"_s, u"Bob"_s, u"Dan"_s, u"Eve"_s, {}};
    QTest::newRow("oldest") << u"Eve"_s
                            << QStringList{u"Ann"_s, u"Bob"_s, u"Cat&Co"_s, u"Dan"_s, {}};
}

void TestDesktop::removedAccountLeavesMenuAndFile() {
    QFETCH(QString, removed);
    QFETCH(QStringList, left);
    // One login per account slot, each stored with the password "pw-" plus that login.
    const QStringList logins{u"Ann"_s, u"Bob"_s, u"Cat&Co"_s, u"Dan"_s, u"Eve"_s};
    ConfigList list;
    for (int k = 0; k < layout::kAccountSlots; ++k) {
        list.setLine(layout::accountLoginLine(k + 1), logins[k]);
        list.setLine(layout::accountPasswordLine(k + 1), u"pw-"_s + logins[k]);
    }
    // A friend line is seeded so the checks below can show that removing an account leaves other
    // lines where they were.
    list.setLine(layout::friendLine(1), u"Knight"_s);
    seed(list);
    startProgram();
    // Menu captions treat "&" as a mnemonic marker, so "Cat&Co" appears under the caption
    // "Cat&&Co"; a copy is escaped to match it.
    QString shown = removed;
    QVERIFY(clickMenuPath(m_e2e.window->menuBar(),
                          {u"Сервис"_s, u"Удалить аккаунт"_s, shown.replace(u'&', u"&&"_s)}));

    const ConfigList stored = storedList(m_e2e.file(u"config.ex"_s));
    for (int k = 0; k < layout::kAccountSlots; ++k) {
        // An emptied slot must have no password either, as slot 5 has after every row.
        const QString password = left[k].isEmpty() ? QString() : u"pw-"_s + left[k];
        QCOMPARE(m_e2e.window->configList().line(layout::accountLoginLine(k + 1)), left[k]);
        QCOMPARE(m_e2e.window->configList().line(layout::accountPasswordLine(k + 1)), password);
        QCOMPARE(stored.line(layout::accountLoginLine(k + 1)), left[k]);
        QCOMPARE(stored.line(layout::accountPasswordLine(k + 1)), password);
    }
    QCOMPARE(stored.line(layout::friendLine(1)), u"Knight"_s);
    // The stored file keeps exactly the layout's line count, so removal shifts values between
    // slots and does not drop lines.
    QCOMPARE(stored.lineCount(), layout::kLayoutLines);

    // The login menu begins with "Другой..." and then lists the remaining logins in slot order;
    // the remove menu lists the same logins without it.
    QStringList menuLeft{u"Другой..."_s};
    for (const QString& login : left)
        if (!login.isEmpty())
            menuLeft << QString(login).replace(u'&', u"&&"_s);
    QAction* accounts = byText(m_e2e.window->menuBar()->actions(), u"Авторизация"_s);
    QCOMPARE(visibleCaptions(accounts->menu()->actions()), menuLeft);
    // popup is needed because the remove menu refreshes its entries as it opens; it is hidden
    // again so it does not stay open afterwards.
    m_e2e.window->service().removeMenu()->popup(QPoint(10, 10)); // refreshed as it opens
    QCOMPARE(visibleCaptions(m_e2e.window->service().removeMenu()->actions()), menuLeft.mid(1));
    m_e2e.window->service().removeMenu()->hide();
}

// The error-log window must show the run's logged lines and take in new ones while it is open.
void TestDesktop::errorLogShowsTheRunsLines() {
    startProgram();
    m_e2e.window->log().LogError(u"первая"_s);
    QVERIFY(clickMenuPath(m_e2e.window->menuBar(), {u"Сервис"_s, u"Журнал ошибок"_s}));
    auto* text = m_e2e.window->findChild<QPlainTextEdit*>(u"ErrorLogText"_s);
    QVERIFY(text);
    QTRY_VERIFY_WITH_TIMEOUT(text->window()->isVisible(), 5000);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->window()->windowTitle(), u"Журнал ошибок"_s);
    QCOMPARE(AccessibleName(text), u"Журнал ошибок"_s);
    // Compared line by line with the log's own list, so the same lines show in the same order.
    QCOMPARE(text->toPlainText().split(u'\n'), m_e2e.window->log().lines());
    m_e2e.window->log().LogError(u"вторая"_s);
    // The second line must appear in the open window without the window being opened again.
    QTRY_COMPARE_WITH_TIMEOUT(text->toPlainText().split(u'\n'), m_e2e.window->log().lines(), 5000);
    // The newest line comes last, with the message after a space-separated prefix.
    QVERIFY(text->toPlainText().split(u'\n').last().endsWith(u" вторая"_s));
}

// One row moves and resizes both windows; the other also leaves W2 maximised, so W2's normal
// geometry under that state must come back too.
void TestDesktop::windowsComeBackWhereTheyWere_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("w2");
    QTest::addColumn<bool>("w2Maximised");
    QTest::newRow("moved and resized")
        << QRect(40, 30, 700, 500) << QRect(90, 70, 620, 430) << false;
    QTest::newRow("W2 maximised") << QRect(20, 25, 650, 480) << QRect(60, 50, 560, 400) << true;
}

void TestDesktop::windowsComeBackWhereTheyWere() {
    QFETCH(QRect, main);
    QFETCH(QRect, w2);
    QFETCH(bool, w2Maximised);
    startProgram();
    m_e2e.window->setGeometry(main);
    // W2 is brought forward before its geometry is set, and both geometries are awaited because
    // the window system applies them asynchronously.
    m_e2e.w2->BringForward();
    m_e2e.w2->setGeometry(w2);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->geometry(), w2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.window->geometry(), main, 5000);
    if (w2Maximised) {
        m_e2e.w2->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->isMaximized(), 5000);
    }
    closeProgram();
    // Kept beside config.ex, in a file of its own; config.ex keeps exactly its layout.
    QVERIFY(QFile::exists(m_e2e.file(u"orvix-dazu.ini"_s)));
    // config.ex must equal the text of an empty ConfigList, so no window place is written into its
    // layout.
    QCOMPARE(storedList(m_e2e.file(u"config.ex"_s)).text(), ConfigList().text());

    startProgram();
    QCOMPARE(m_e2e.window->geometry(), main);
    QVERIFY(!m_e2e.window->isMaximized());
    // W2's maximised state is already restored in its window state before W2 is brought forward.
    QCOMPARE(bool(m_e2e.w2->windowState() & Qt::WindowMaximized), w2Maximised);
    m_e2e.w2->BringForward();
    if (w2Maximised) {
        QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->isMaximized(), 5000);
        // After showNormal, W2 must return to the geometry it had before it was maximised, which
        // shows that geometry was kept as well.
        m_e2e.w2->showNormal();
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->geometry(), w2, 5000);
}

// A remembered place off every screen must give way to the design size, centred on the primary
// screen's available area.
void TestDesktop::placeOffEveryScreenFallsBackToDesign() {
    {
        // The scope ends the QSettings so its value is written to the ini file before the program
        // reads it.
        QSettings ini(m_e2e.file(u"orvix-dazu.ini"_s), QSettings::IniFormat);
        ini.setValue(u"Form1/geometry"_s, QRect(-5000, 4000, 602, 537));
    }
    startProgram();
    // Design: 602 × 537, centred on the desktop.
    QRect design(QPoint(), QSize(602, 537));
    // Example: with an available area centred at (960, 520), moveCenter gives the top-left (660,
    // 252), since the rect's centre is (300, 268).
    design.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    QCOMPARE(m_e2e.window->pos(), design.topLeft());
    QCOMPARE(m_e2e.window->size(), QSize(602, 537));
}

// The same check runs on the main window's browser and on W2's.
void TestDesktop::progressLineShowsWhileASlowPageLoads_data() {
    QTest::addColumn<bool>("inW2");
    QTest::newRow("main window") << false;
    QTest::newRow("W2") << true;
}

void TestDesktop::progressLineShowsWhileASlowPageLoads() {
    QFETCH(bool, inW2);
    startProgram();
    Browser& browser = inW2 ? m_e2e.w2->WebB2() : m_e2e.window->WebB();
    QMainWindow* window = inW2 ? static_cast<QMainWindow*>(m_e2e.w2.get()) : m_e2e.window.get();
    QWidget* strip = window->findChild<QWidget*>(u"ToolBar1"_s);
    auto* line = window->findChild<LoadProgressLine*>(u"LoadProgress"_s);
    QVERIFY(strip && line);
    QCOMPARE(AccessibleName(line), u"Загрузка страницы"_s);
    // Settle the start-up page first.
    QSignalSpy settled(&browser, &Browser::DocumentComplete);
    if (inW2)
        m_e2e.w2->BringForward();
    browser.Navigate(u"http://www.tarvo.test/inf.pl?login=Knight"_s);
    QVERIFY(settled.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 5000);

    // The world holds requests matching slowpage=1 for 4000 ms, so the line must show within 3 s
    // while no answer has arrived.
    m_e2e.world.delay(u"slowpage=1"_s, 4000);
    QSignalSpy done(&browser, &Browser::DocumentComplete);
    browser.Navigate(u"http://www.tarvo.test/inf.pl?login=demo&slowpage=1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 3000);
    // Under the strip, across it, over the top of the page.
    QCOMPARE(line->mapTo(window, QPoint(0, 0)), strip->mapTo(window, QPoint(0, strip->height())));
    QCOMPARE(line->width(), strip->width());
    QVERIFY(line->height() <= 4);
    // Seen before any answer arrives: the line's track shows at its far end.
    const QImage drawn = line->grab().toImage();
    // The rightmost pixel at mid-height has the track colour (166, 202, 240), so no progress has
    // been drawn that far.
    QCOMPARE(drawn.pixelColor(drawn.width() - 1, drawn.height() / 2), QColor(166, 202, 240));
    // One second later the world is still holding the answer, so the line is still shown and no
    // completion has been signalled.
    QTest::qWait(1000);
    QVERIFY(line->isVisible());
    QVERIFY(done.isEmpty());
    QVERIFY(done.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 5000);
}

// Each row gives how the panel is opened and the objectName of the line edit that must then have
// the focus.
void TestDesktop::openedPanelTakesTheTyping_data() {
    QTest::addColumn<QStringList>("menuPath"); // empty: the phrase editor, by a right-click
    QTest::addColumn<QString>("field");
    QTest::newRow("login") << QStringList{u"Авторизация"_s, u"Другой..."_s} << u"NewLogin"_s;
    QTest::newRow("character search")
        << QStringList{u"Информация"_s, u"Найти чара..."_s} << u"EditChar"_s;
    QTest::newRow("friends editor")
        << QStringList{u"Tarvoовцы"_s, u"Ред. список..."_s} << u"TarvooffEdit1"_s;
    QTest::newRow("phrase editor") << QStringList{} << u"EditFr"_s;
}

void TestDesktop::openedPanelTakesTheTyping() {
    QFETCH(QStringList, menuPath);
    QFETCH(QString, field);
    ConfigList list;
    list.setLine(layout::phraseLine(1), u"Всем привет!"_s);
    seed(list);
    startProgram();
    m_e2e.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_e2e.window.get()));
    // With no menu path, the phrases panel is opened and phrase 1 gets a real right-click;
    // mouseMove first puts the pointer over the label.
    if (menuPath.isEmpty()) {
        QTest::mouseClick(m_e2e.window->findChild<ClickLabel*>(u"XPLabel6"_s), Qt::LeftButton);
        PhraseLabel* phrase = m_e2e.window->phrases().phrase(1);
        QTest::mouseMove(phrase);
        RealClick(phrase, Qt::RightButton, QPoint(5, 5));
    } else {
        QVERIFY(clickMenuPath(m_e2e.window->menuBar(), menuPath));
    }
    auto* edit = m_e2e.window->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), 5000);
    // Focus is awaited separately, since the panel may take it only after it has been shown.
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 5000);
    if (menuPath.isEmpty()) {
        // The phrase editor starts with the phrase's text and the cursor at its end; that row
        // returns before the typing check.
        QCOMPARE(edit->text(), u"Всем привет!"_s);
        QCOMPARE(edit->cursorPosition(), edit->text().size());
        return;
    }
    // What the player types replaces what the field showed.
    QTest::keyClicks(QApplication::focusWidget(), "Zed");
    QCOMPARE(edit->text(), u"Zed"_s);
}

// With no analyser chosen, the battle-log link carries a hint as tooltip and accessible
// description; choosing RB[2] clears the tooltip and the accessible name is the link's caption.
void TestDesktop::logLinkHintFollowsTheAnalyser() {
    startProgram();
    ClickLabel* link = m_e2e.window->battleChat().XPLabel17;
    const QString hint = u"Выберите анализатор в настройках"_s;
    QCOMPARE(link->toolTip(), hint);
    QCOMPARE(QAccessible::queryAccessibleInterface(link)->text(QAccessible::Description), hint);
    QTest::mouseClick(m_e2e.window->settings().RB[2], Qt::LeftButton); // "Tarvo"
    QCOMPARE(link->toolTip(), QString());
    QCOMPARE(AccessibleName(link), u"Ссылка на лог боя тут"_s);
}

// Logs in, puts the own character and Knight into battle b78 on opposite teams, opens the battle
// chat and expects the link to open the analyser for b78 in W2.
void TestDesktop::tarvoLogLinkOpensTheGamesAnalyser() {
    startProgram();
    const QString own = u"Тестер"_s;
    QSignalSpy loaded(&m_e2e.window->WebB(), &Browser::DocumentComplete);
    m_e2e.window->accounts().Login(own, u"test123"_s);
    QVERIFY(loaded.wait(20000));
    // The battle state is set only once the world sees the login as online.
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.world.isOnline(own), 15000);
    m_e2e.world.set(own, u"battle=b78&team=1"_s);
    m_e2e.world.set(u"Knight"_s, u"battle=b78&team=2"_s);
    BattleChatPanel& battle = m_e2e.window->battleChat();
    QTest::mouseClick(m_e2e.window->findChild<ClickLabel*>(u"XPLabel16"_s), Qt::LeftButton);
    // Waits until the battle panel is shown and no longer busy, so BattleLogRef has been filled
    // before the link is clicked.
    QTRY_VERIFY_WITH_TIMEOUT(!battle.busy() && battle.isVisible(), 15000);
    QVERIFY(!battle.BattleLogRef().isEmpty());
    QTest::mouseClick(m_e2e.window->settings().RB[2], Qt::LeftButton); // "Tarvo"
    QTest::mouseClick(battle.XPLabel17, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(),
                              u"http://www.tarvo.test/logs.pl?analiz=b78"_s, 15000);
}

ORVIX_ENGINE_TEST_MAIN(TestDesktop)
#include "tst_e2e_desktop.moc"
