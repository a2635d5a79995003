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

#include "enginetestmain.h"
#include "realclick.h"
#include "recordingalerts.h"
#include "tempworkdir.h"
#include "worldprocess.h"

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

const QString kLogin = u"Вася"_s;

QList<QJsonObject> requestsTo(WorldProcess& world, int since, const QString& host,
                              const QString& path) {
    QList<QJsonObject> out;
    for (const auto& v : world.log(since))
        if (v.toObject().value(u"host"_s).toString() == host &&
            v.toObject().value(u"path"_s).toString() == path)
            out << v.toObject();
    return out;
}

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
    void click(const QString& label) {
        auto* widget = m_window->findChild<QWidget*>(label);
        QVERIFY2(widget, qPrintable(label));
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    QJsonObject me() { return m_world.character(kLogin); }

    WorldProcess m_world;
    std::unique_ptr<TempWorkDir> m_dir;
    Hosts m_hosts;
    RecordingAlerts m_alerts;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<W2Window> m_w2;
};

void TestAcceptance::initTestCase() {
    QVERIFY(m_world.start());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_world.port()));
    m_dir = std::make_unique<TempWorkDir>();
    ConfigList saved;
    saved.setLine(0, kLogin);
    saved.setLine(1, u"vasya"_s);
    saved.setLine(15, u"Knight"_s);
    saved.setLine(16, u"Тестер"_s);
    saved.setLine(17, u"demo"_s);
    saved.setLine(48, u"Всем привет!"_s);
    saved.setLine(58, u"Navy"_s);
    saved.setLine(64, u"ok"_s); // the friends check at start-up, every 2 minutes
    saved.setLine(65, u"2"_s);
    saved.setLine(67, u"4"_s);
    QFile f(m_dir->file(u"config.ex"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ConfigStore::EncodeFile(cp1251::encode(saved.text())));
}

void TestAcceptance::cleanupTestCase() {
    stopProgram();
    m_dir.reset();
}

void TestAcceptance::startProgram() {
    m_window = std::make_unique<TForm1>(QWebEngineProfile::defaultProfile(), m_hosts, &m_alerts);
    m_w2 = std::make_unique<W2Window>(QWebEngineProfile::defaultProfile());
    m_window->setSecondWindow(m_w2.get());
    m_window->show();
    m_window->ShowEntryPage();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAcceptance::stopProgram() {
    m_window.reset();
    m_w2.reset();
}

void TestAcceptance::startUpWithASavedConfiguration() {
    m_world.setOnline(u"Тестер"_s, true);
    const int since = m_world.lastSeq();
    startProgram();
    QVERIFY(m_alerts.warnings.isEmpty());
    QCOMPARE(m_window->findChild<QAction*>(u"N01"_s)->text(), kLogin);
    QVERIFY(m_window->settings().XPCheckBox1->isChecked());
    QVERIFY(m_window->settings().RB[3]->isChecked());
    // The saved check went out at once and its answer is shown.
    QTRY_VERIFY_WITH_TIMEOUT(
        !requestsTo(m_world, since, m_hosts.makers, u"/cgi-bin/orvix/login.pl"_s).isEmpty(), 15000);
    auto* label7 = m_window->findChild<QLabel*>(u"XPLabel7"_s);
    QTRY_COMPARE_WITH_TIMEOUT(label7->text(), u"Знакомых OnLine - 1"_s, 15000);
}

void TestAcceptance::loginFromTheAccountMenu() {
    const int since = m_world.lastSeq();
    menuEntry(m_window->menuBar(), {u"Авторизация"_s, kLogin})->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_world.isOnline(kLogin), 15000);
    const auto posts = requestsTo(m_world, since, m_hosts.main, u"/enter.pl"_s);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().value(u"method"_s).toString(), u"POST"_s);
}

void TestAcceptance::miniMapMovesTheCharacter() {
    click(u"XPLabel2"_s);
    auto* hall =
        m_window->findChild<QWidget*>(u"PanelMap"_s)->findChild<QPushButton*>(u"XPButton6"_s);
    QCOMPARE(hall->text(), u"Зал войнов 1"_s);
    QTest::mouseClick(hall, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_world.roomOf(kLogin), 5, 15000);
}

void TestAcceptance::phraseReachesTheChat() {
    const int lines = m_world.chat().size();
    click(u"XPLabel6"_s);
    QTest::mouseClick(m_window->phrases().phrase(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_world.chat().size(), lines + 1, 15000);
    const QJsonObject line = m_world.chat().last().toObject();
    QCOMPARE(line.value(u"text"_s).toString(), u"Всем привет!"_s);
    QCOMPARE(line.value(u"color"_s).toString(), u"Navy"_s);
    QCOMPARE(line.value(u"login"_s).toString(), kLogin);
}

void TestAcceptance::backpackAndTakingOff() {
    click(u"XPLabel13"_s);
    BackpackPanel& backpack = m_window->backpack();
    QTRY_VERIFY_WITH_TIMEOUT(backpack.row(1)->text() == u"Шлем стражника"_s, 15000);
    QTest::mouseClick(backpack.row(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(me().value(u"worn"_s).toObject().value(u"w9"_s).toString(),
                              u"Шлем стражника"_s, 15000);
    click(u"XPLabel5"_s);
    auto* helmet = m_window->takeOff().findChild<QPushButton*>(u"XPButton25"_s);
    QCOMPARE(helmet->text(), u"Шапка"_s);
    QTest::mouseClick(helmet, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!me().value(u"worn"_s).toObject().contains(u"w9"_s), 15000);
    click(u"XPLabel5"_s);
    backpack.HideAndFlag();
}

void TestAcceptance::friendsAndTheOnlineCheck() {
    m_world.setOnline(u"demo"_s, true);
    auto* label7 = m_window->findChild<ClickLabel*>(u"XPLabel7"_s);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3),
                           label7->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(label7, &menu);
    QMenu& refer = m_window->friendsOnline().PopOnRefer();
    QTRY_VERIFY_WITH_TIMEOUT(refer.isVisible(), 2000);
    QAction* refresh = refer.actions().first();
    refer.hide();
    refresh->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(label7->text(), u"Знакомых OnLine - 2"_s, 15000);
    QStringList listed;
    for (QAction* item : m_window->friendsOnline().PopOn().actions())
        if (item->isVisible())
            listed << item->text();
    QCOMPARE(listed, (QStringList{u"Тестер"_s, u"demo"_s}));
}

void TestAcceptance::w2AndItsLinks() {
    m_w2->show();
    // No clearing of the engine's cache here: it runs on its own time and, landing while the
    // forum loads, drops that load. The program fetches the game's pages fresh anyway.
    // A forum that answers late, as any does on a busy machine.
    m_world.delay(u"krallcity.tarvo.test/forum/"_s, 2000);
    const int since = m_world.lastSeq();
    QAction* krall = menuEntry(m_w2->menuBar(), {u"Информация"_s, u"Форумы"_s, u"Форум Krall"_s});
    QVERIFY(krall);
    krall->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(m_world, since, m_hosts.krall, u"/forum/"_s).isEmpty(),
                             15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://krallcity.tarvo.test/forum/"_s,
                              15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_w2->Memo1().text().contains(u"Форум"_s), 15000);
    m_world.delay(QString(), 0);
    menuEntry(m_window->menuBar(), {u"Информация"_s, u"Газеты"_s, u"Pellum"_s})->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://www.orvix.test/tarvo/news/"_s, 15000);
    // "<" goes back to the forum.
    QTest::mouseClick(m_w2->XPButton1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://krallcity.tarvo.test/forum/"_s,
                              15000);
    QVERIFY(m_window->log().lines().filter(u"Ошибка - GoBack"_s).isEmpty());
}

void TestAcceptance::characterPageIsEnriched() {
    const int since = m_world.lastSeq();
    QAction* knight = menuEntry(m_window->menuBar(), {u"Tarvoовцы"_s, u"Knight"_s});
    QVERIFY(knight);
    knight->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                                 m_w2->Memo1().text().contains(u"Сила удара: 10-13"_s),
                             20000);
    QCOMPARE(requestsTo(m_world, since, m_hosts.main, u"/inf.pl"_s).size(), 1);
    QCOMPARE(requestsTo(m_world, since, m_hosts.makers, u"/orvix/foto/all2.htm"_s).size(), 1);
    QCOMPARE(requestsTo(m_world, since, m_hosts.makers, u"/orvix/foto/sirkn.htm"_s).size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [Knight] "_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://www.tarvo.test/inf.pl?login=Knight"_s,
                              5000);
}

void TestAcceptance::battleChatAndLogRedirect() {
    m_world.set(kLogin, u"battle=walk1&team=2"_s);
    m_world.set(u"demo"_s, u"battle=walk1&team=1&level=4"_s);
    click(u"XPLabel16"_s);
    BattleChatPanel& battle = m_window->battleChat();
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
    const int lines = m_world.chat().size();
    QTest::keyClick(battle.MemoChatInBattle, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_world.chat().size(), lines + 1, 15000);
    QCOMPARE(m_world.chat().last().toObject().value(u"text"_s).toString(),
             u"private [demo] gl hf"_s);

    // The analyser setting "Tarvo": the plain log, opened by the link under "Нет" first, goes on
    // to the game's own analyser.
    m_window->settings().RB[2]->setChecked(true);
    const int since = m_world.lastSeq();
    m_w2->WebB2().Navigate(u"http://www.tarvo.test/logs.pl?log=walk1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(),
                              u"http://www.tarvo.test/logs.pl?analiz=walk1"_s, 15000);
    QCOMPARE(requestsTo(m_world, since, m_hosts.main, u"/logs.pl"_s).size(), 2);
    QTest::mouseClick(battle.XPButton52, Qt::LeftButton);
}

void TestAcceptance::settingsSurviveARestart() {
    QAction* settingsItem = m_window->findChild<QAction*>(u"N34"_s);
    settingsItem->trigger();
    SettingsPanel& s = m_window->settings();
    QVERIFY(s.isVisible());
    QTest::mouseClick(s.Check3, Qt::LeftButton);
    QTest::mouseClick(s.XPLabel11, Qt::LeftButton); // 2 -> 3 minutes
    QTest::mouseClick(s.RB[1], Qt::LeftButton);     // Velnar
    QTest::mouseClick(s.XPButton45, Qt::LeftButton);
    QVERIFY(!s.isVisible());
    QVERIFY(m_window->close());
    stopProgram();

    startProgram();
    SettingsPanel& again = m_window->settings();
    QVERIFY(again.Check3->isChecked());
    QVERIFY(m_window->TimerEsc().isActive());
    QCOMPARE(again.XPLabel10->text(), u"3"_s);
    QCOMPARE(m_window->friendsOnline().TimerOnChar().interval(), 3 * 60000);
    QVERIFY(again.RB[1]->isChecked());
    QCOMPARE(m_window->findChild<QAction*>(u"N01"_s)->text(), kLogin);
    QCOMPARE(m_window->friends().name(1), u"Knight"_s);
}

void TestAcceptance::shutDownForgetsAccountsWhenAsked() {
    m_window->findChild<QAction*>(u"N34"_s)->trigger();
    SettingsPanel& s = m_window->settings();
    QTest::mouseClick(s.Check1, Qt::LeftButton);
    QCOMPARE(s.Check1->text(), u"Не сохранять L/P"_s);
    QTest::mouseClick(s.XPButton45, Qt::LeftButton);
    QVERIFY(m_window->close());
    stopProgram();

    startProgram();
    QVERIFY(!m_window->findChild<QAction*>(u"N01"_s)->isVisible());
    QCOMPARE(m_window->configList().line(0), QString());
    QCOMPARE(m_window->configList().line(1), QString());
    // Everything else is still there.
    QCOMPARE(m_window->friends().name(2), u"Тестер"_s);
    QCOMPARE(m_window->configList().line(48), u"Всем привет!"_s);
    QVERIFY(m_window->settings().Check1->isChecked());
}

ORVIX_ENGINE_TEST_MAIN(TestAcceptance)
#include "tst_acceptance.moc"
