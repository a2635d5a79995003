/*
 * Drives the battle chat panel and W2's battle log through the real windows and engine against the
 * test world, logged in as Тестер. The slots run in order on one session. The first finds the
 * account out of battle and leaves the panel hidden, the second sets a battle in the world and
 * checks both team lists, and the later ones use the lists, the log link and W2 while the panel
 * stays open. Requests are judged from the world's record after a sequence mark taken just before
 * each action.
 */
#include "app/form1.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"
#include "widgets/floatingpanel.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "realclick.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// The account logged in at start; panelListsBothTeams puts it alone on team 1.
const QString kOwn = u"Тестер"_s;

// The rows' texts in order, so a whole list compares at once.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// The battle chat and the battle log in W2, through the real widgets, engine and world.
class TestBattleSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void outOfBattleSaysSo();
    void panelListsBothTeams();
    void prefixesAndEnterReachTheChat();
    void logLinkFollowsTheAnalyserSetting_data();
    void logLinkFollowsTheAnalyserSetting();
    void logInW2GoesToTheGamesAnalyser();

private:
    void clickBattleLabel();
    BattleChatPanel& panel() { return m_e2e.window->battleChat(); }

    E2eFixture m_e2e;
};

void TestBattleSession::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    QVERIFY(m_e2e.makeProgramFolder());
    m_e2e.buildWindows();
    QVERIFY(m_e2e.logInOnline(kOwn, u"test123"_s));
}

void TestBattleSession::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

// Checks the caption, clicks, then waits until the panel is no longer busy, so the checks that
// follow see the finished read, whether it opened the panel or only showed a message.
void TestBattleSession::clickBattleLabel() {
    auto* label = m_e2e.window->findChild<ClickLabel*>(u"XPLabel16"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), u"Приват в бою"_s);
    QTest::mouseClick(label, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel().busy(), 15000);
}

// No battle is set in the world yet, so the click shows exactly one message, the panel stays
// hidden and its own hidden flag agrees.
void TestBattleSession::outOfBattleSaysSo() {
    clickBattleLabel();
    QCOMPARE(m_e2e.alerts.messages, QStringList{u"Вы не в бою!"_s});
    QVERIFY(!panel().isVisible());
    QVERIFY(panel().hiddenFlag());
}

// Rows read "name [level]", with [0] where the world got no level: Knight's level=7 shows as
// "Knight [7]". List2 shows team 1 and List1 team 2; with the account on team 1, XPGroupBox16
// carries the allies count. The log reference is built from the battle id b77.
void TestBattleSession::panelListsBothTeams() {
    m_e2e.world.set(kOwn, u"battle=b77&team=1"_s);
    m_e2e.world.set(u"Вася"_s, u"battle=b77&team=2"_s);
    m_e2e.world.set(u"Knight"_s, u"battle=b77&team=2&level=7"_s);
    const int since = m_e2e.world.lastSeq();
    clickBattleLabel();
    QVERIFY(panel().isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(panel().List2->count(), 1, 15000);
    QCOMPARE(panel().BattleLogRef(), u"logs.pl?log=b77"_s);
    QCOMPARE(items(panel().List2), QStringList{kOwn + u" [0]"_s});
    QCOMPARE(items(panel().List1), (QStringList{u"Вася [0]"_s, u"Knight [7]"_s}));
    QCOMPARE(panel().XPGroupBox16->title(), u"Союзники: - (1)"_s);
    QCOMPARE(panel().XPGroupBox15->title(), u"Противники: - (2)"_s);
    // Two requests of the HTTP client, to the server the game is on.
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s).size(), 1);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/logs.pl"_s).size(), 1);

    // The same battle is not read again.
    const int again = m_e2e.world.lastSeq();
    panel().XPButton51->click();
    QTest::qWait(300);
    QVERIFY(m_e2e.requestsTo(again, m_e2e.hosts.main, u"/logs.pl"_s).isEmpty());
}

// With both enemies picked, the box holds one " private [name] " per pick, Knight's first. Each
// prefix has a space on both sides, so two of them meet with two spaces. Return empties the box at
// once, while the chat line is waited for. The typed &, %, + and # are the characters that form
// encoding treats specially, and they must reach the chat unchanged.
void TestBattleSession::prefixesAndEnterReachTheChat() {
    QListWidget* enemies = panel().List1;
    QVERIFY(enemies->count() == 2);
    // Both picked with the mouse; the right press lands on one of them and keeps both.
    const auto at = [enemies](int row) {
        return enemies->visualItemRect(enemies->item(row)).center();
    };
    RealClick(enemies->viewport(), Qt::LeftButton, at(0));
    RealClick(enemies->viewport(), Qt::LeftButton, at(1), Qt::ShiftModifier);
    RealClick(enemies->viewport(), Qt::RightButton, at(0));
    QCOMPARE(enemies->selectedItems().size(), 2);
    QCOMPARE(panel().MemoChatInBattle->toPlainText(), u" private [Knight]  private [Вася] "_s);
    // A click in the other list keeps the picks in one team.
    QTest::mouseClick(panel().List2->viewport(), Qt::LeftButton, {}, QPoint(2, 60));
    QCOMPARE(enemies->selectedItems().size(), 0);

    panel().MemoChatInBattle->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().MemoChatInBattle, "hi & 100% +1 #2");
    const int lines = m_e2e.world.chat().size();
    QTest::keyClick(panel().MemoChatInBattle, Qt::Key_Return);
    QCOMPARE(panel().MemoChatInBattle->toPlainText(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.chat().size(), lines + 1, 15000);
    const QJsonObject line = m_e2e.world.chat().last().toObject();
    QCOMPARE(line.value(u"login"_s).toString(), kOwn);
    QCOMPARE(line.value(u"text"_s).toString(),
             u"private [Knight]  private [Вася] hi & 100% +1 #2"_s);
}

// One row per analyser radio button, 1-based in `button`, each with the host, path and exact query
// the log link must request for battle b77. The "Нет" row still opens the plain log on the game's
// host.
void TestBattleSession::logLinkFollowsTheAnalyserSetting_data() {
    QTest::addColumn<int>("button"); // RB1..RB4, 0 for none
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::newRow("SH") << 1 << u"sh-logs.test"_s << u"/logs/"_s
                        << u"tarvourl=http://www.tarvo.test/logs.pl?log=b77"_s;
    QTest::newRow("Velnar")
        << 2 << u"velnar.test"_s << u"/cgi-bin/analizator.pl"_s
        << u"Log=http://www.tarvo.test/logs.pl?log=b77&Score=on&Graph=on&GraphType=1"_s;
    QTest::newRow("Tarvo") << 3 << u"www.tarvo.test"_s << u"/logs.pl"_s << u"analiz=b77"_s;
    QTest::newRow("Нет") << 4 << u"www.tarvo.test"_s << u"/logs.pl"_s << u"log=b77"_s;
}

// Picks the row's button, clicks the panel's log link and waits for a request to the row's host
// and path. That request's query must match exactly, and W2 must end on that host.
void TestBattleSession::logLinkFollowsTheAnalyserSetting() {
    QFETCH(int, button);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QVERIFY(panel().isVisible());
    m_e2e.window->settings().RB[button - 1]->setChecked(true);
    const int since = m_e2e.world.lastSeq();
    QTest::mouseClick(panel().XPLabel17, Qt::LeftButton);
    if (host.isEmpty()) {
        QTest::qWait(1000);
        QVERIFY(m_e2e.world.log(since).isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_e2e.requestsTo(since, host, path).isEmpty(), 15000);
    QCOMPARE(m_e2e.requestsTo(since, host, path).first().value(u"query"_s).toString(), query);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL().contains(host), 15000);
}

// Only one /logs.pl request may reach the main host, and it must be the analysed one. The 300 ms
// wait lets a late extra request show up before counting, and the address field must agree with
// W2's location.
void TestBattleSession::logInW2GoesToTheGamesAnalyser() {
    m_e2e.window->settings().RB[2]->setChecked(true); // "Tarvo"
    const int since = m_e2e.world.lastSeq();
    m_e2e.w2->WebB2().Navigate(u"http://tarvo.test/logs.pl?log=b77"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_e2e.w2->WebB2().LocationURL() == u"http://www.tarvo.test/logs.pl?analiz=b77"_s, 15000);
    QTest::qWait(300);
    const auto analysed = m_e2e.requestsTo(since, m_e2e.hosts.main, u"/logs.pl"_s);
    QCOMPARE(analysed.size(), 1);
    QCOMPARE(analysed.first().value(u"query"_s).toString(), u"analiz=b77"_s);
    QCOMPARE(m_e2e.w2->UrlEdit->text(), u"http://www.tarvo.test/logs.pl?analiz=b77"_s);
}

ORVIX_ENGINE_TEST_MAIN(TestBattleSession)
#include "tst_e2e_battle.moc"
