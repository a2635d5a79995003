/*
 * Drives the main window against the real browser engine and a local game world, then reads back
 * what the world recorded to check the exact requests, bodies and side effects. Each test notes
 * world.lastSeq() before acting and asks waitForRequests or requestsTo only for later entries, so
 * earlier traffic never mixes in. One window and program folder are built in initTestCase and
 * shared; Qt Test runs the slots in declaration order, and the later tests rely on Вася being
 * logged in by logsInAndLoadsTheFrameset. headerOf and str read fields of the recorded JSON
 * entries.
 */
#include "actions/phrasespanel.h"
#include "app/form1.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/gameaddress.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;

namespace {

// Scans the entry's "headers" array of [name, value] pairs with a case-insensitive name match and
// returns the first value; an absent header gives an empty string, which then fails any comparison
// with "no-cache".
QString headerOf(const QJsonObject& entry, const QString& name) {
    for (const auto& h : entry.value(QStringLiteral("headers")).toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return h.toArray().at(1).toString();
    return {};
}

// A missing key or a non-string value yields an empty QString, so a malformed entry fails the
// comparison instead of crashing.
QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

} // namespace

// The program against the real engine and the local world: what leaves it is what the game gets.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInAndLoadsTheFrameset();
    void frameLoadsResolveAgainstTheFrameAndSkipTheCache();
    void postsArriveAsExactBytesInOrder();
    void cyrillicAddressesArriveAsCodePageEscapes();
    void miniMapClickSendsTheTypicalRequest();
    void phrasesReachTheCityChatWhole();
    void loginPanelLogsInWithAStructureCharacterInThePassword();

private:
    // Counts only a DocumentComplete emitted after the spy exists; returns false when none arrives
    // within the timeout, 20 s by default.
    bool waitForLoad(int timeoutMs = 20000);

    E2eFixture m_e2e;
};

void TestSession::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    QVERIFY(m_e2e.makeProgramFolder());
    // Only the main window is built here; no startup warning may be recorded.
    m_e2e.buildWindows({.secondWindow = false});
    QVERIFY(m_e2e.alerts.warnings.isEmpty());
}

void TestSession::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

bool TestSession::waitForLoad(int timeoutMs) {
    QSignalSpy done(&m_e2e.window->WebB(), &Browser::DocumentComplete);
    return done.wait(timeoutMs);
}

void TestSession::logsInAndLoadsTheFrameset() {
    m_e2e.window->ShowEntryPage();
    QVERIFY(waitForLoad());
    QCOMPARE(m_e2e.window->WebB().LocationURL(), QStringLiteral("http://www.tarvo.test/"));

    const int since = m_e2e.world.lastSeq();
    // Encoded to the code page so the bytes sent can be compared one to one with the world's
    // body_hex.
    const QByteArray body =
        cp1251::encode(QStringLiteral("login=Вася&psw=vasya&enter=Зайти&lastlogin=Вася"));
    m_e2e.window->WebB().Navigate2(QStringLiteral("http://www.tarvo.test/enter.pl"), QString(),
                                   body);
    QVERIFY(waitForLoad());
    const QJsonArray entries = m_e2e.world.waitForRequests(3, since); // enter.pl and both frames
    // Only non-empty is required here; the two frames are checked by path below, and the POST must
    // come first.
    QVERIFY(!entries.isEmpty());
    QStringList targets;
    for (const auto& e : entries)
        targets << str(e.toObject(), "method") + u' ' + str(e.toObject(), "target");
    const QJsonObject post = entries.at(0).toObject();
    QCOMPARE(str(post, "method"), QStringLiteral("POST"));
    QCOMPARE(str(post, "target"), QStringLiteral("http://www.tarvo.test/enter.pl"));
    // QByteArray::toHex gives lowercase hex, the same form body_hex is compared in.
    QCOMPARE(str(post, "body_hex").toLatin1(), body.toHex());
    QVERIFY(headerOf(post, QStringLiteral("Content-Type"))
                .startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    QStringList paths;
    for (const auto& e : entries)
        paths << str(e.toObject(), "path");
    // targets serves only as the failure message, listing every request seen.
    QVERIFY2(paths.contains(QStringLiteral("/main.pl")) && paths.contains(QStringLiteral("/ch.pl")),
             qPrintable(targets.join(QStringLiteral(", "))));
}

void TestSession::frameLoadsResolveAgainstTheFrameAndSkipTheCache() {
    // A fresh buster makes the address new to the engine's cache, so neither request can be
    // answered from an earlier test.
    const QString cb = CacheBuster();
    const QString address = QStringLiteral("city.pl?level100=") + cb;
    const int since = m_e2e.world.lastSeq();
    // The same address twice: the world's answer may be cached, so only a bypass reaches it twice.
    m_e2e.window->navigation().NavigateInFrame(QStringLiteral("main"), address);
    m_e2e.window->navigation().NavigateInFrame(QStringLiteral("main"), address);
    const QJsonArray entries = m_e2e.world.waitForRequests(2, since);
    // Exactly two: had the second been served from cache, only one would reach the world.
    QCOMPARE(entries.size(), 2);
    for (const auto& e : entries) {
        const QJsonObject entry = e.toObject();
        QCOMPARE(str(entry, "method"), QStringLiteral("GET"));
        QCOMPARE(str(entry, "target"),
                 QStringLiteral("http://www.tarvo.test/city.pl?level100=") + cb);
        QCOMPARE(headerOf(entry, QStringLiteral("Cache-Control")), QStringLiteral("no-cache"));
    }
    // The world moved Вася to the level named in the query, proving the request was acted on and
    // not just logged.
    QCOMPARE(m_e2e.world.roomOf(QStringLiteral("Вася")), 100);
}

void TestSession::postsArriveAsExactBytesInOrder() {
    const QString cb1 = CacheBuster(), cb2 = CacheBuster();
    const int since = m_e2e.world.lastSeq();
    m_e2e.window->navigation().PostInFrame(QStringLiteral("city.pl"), QStringLiteral("main"),
                                           QStringLiteral("setch=799&level1=") + cb1);
    m_e2e.window->navigation().PostInFrame(QStringLiteral("city.pl"), QStringLiteral("main"),
                                           QStringLiteral("setch=799&level5=") + cb2);
    m_e2e.window->navigation().PostInFrame(QStringLiteral("main.pl"), QStringLiteral("main"),
                                           QStringLiteral("top=Вернуться"));
    const QJsonArray entries = m_e2e.world.waitForRequests(3, since);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(str(entries[0].toObject(), "body_hex").toLatin1(),
             ("setch=799&level1=" + cb1.toLatin1()).toHex());
    QCOMPARE(str(entries[1].toObject(), "body_hex").toLatin1(),
             ("setch=799&level5=" + cb2.toLatin1()).toHex());
    // A fixed hex literal, so the Cyrillic value is checked byte for byte in the code page instead
    // of being re-encoded by the test itself.
    QCOMPARE(str(entries[2].toObject(), "body_hex"), QStringLiteral("746f703dc2e5f0edf3f2fcf1ff"));
    QCOMPARE(str(entries[0].toObject(), "target"), QStringLiteral("http://www.tarvo.test/city.pl"));
    QCOMPARE(str(entries[2].toObject(), "target"), QStringLiteral("http://www.tarvo.test/main.pl"));
    // The last city.pl post named level5, so the room is 5; the main.pl post leaves it unchanged.
    QCOMPARE(m_e2e.world.roomOf(QStringLiteral("Вася")), 5);
}

void TestSession::cyrillicAddressesArriveAsCodePageEscapes() {
    const int since = m_e2e.world.lastSeq();
    m_e2e.window->navigation().NavigateInFrame(QStringLiteral("main"),
                                               QStringLiteral("main.pl?top=Вернуться"));
    const QJsonArray entries = m_e2e.world.waitForRequests(1, since);
    QCOMPARE(entries.size(), 1);
    // Each of the nine Cyrillic letters arrives as one %XX escape, one byte per letter.
    QCOMPARE(str(entries[0].toObject(), "target"),
             QStringLiteral("http://www.tarvo.test/main.pl?top=%C2%E5%F0%ED%F3%F2%FC%F1%FF"));
}

void TestSession::miniMapClickSendsTheTypicalRequest() {
    auto* label = m_e2e.window->findChild<QLabel*>(QStringLiteral("XPLabel2"));
    auto* map = m_e2e.window->findChild<QWidget*>(QStringLiteral("PanelMap"));
    QVERIFY(label && map);
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(map->isVisible());
    auto* hall = map->findChild<QPushButton*>(QStringLiteral("XPButton6"));
    // Checking the label makes sure the click below hits the intended map button.
    QCOMPARE(hall->text(), QStringLiteral("Зал войнов 1"));

    m_e2e.world.setRoom(QStringLiteral("Вася"), 100); // so the move is seen to happen
    QCOMPARE(m_e2e.world.roomOf(QStringLiteral("Вася")), 100);
    const int since = m_e2e.world.lastSeq();
    QTest::mouseClick(hall, Qt::LeftButton);
    QVERIFY(!map->isVisible());
    // One click must produce three requests in order: two POSTs to city.pl, then the chat GET.
    const QJsonArray entries = m_e2e.world.waitForRequests(3, since);
    QCOMPARE(entries.size(), 3);
    const QRegularExpression body1(QStringLiteral("^setch=799&level1=(\\d+)$"));
    const QRegularExpression body2(QStringLiteral("^setch=799&level5=(\\d+)$"));
    // The chat address carries its cache-buster as a bare query item after "n=&".
    const QRegularExpression chat(
        QStringLiteral("^http://www.tarvo.test/ch.pl\\?online=1&n=&(\\d+)$"));
    const auto bodyText = [&](int i) {
        // Bodies here are ASCII, so decoding the hex through Latin-1 gives back the sent text.
        return QString::fromLatin1(
            QByteArray::fromHex(str(entries[i].toObject(), "body_hex").toLatin1()));
    };
    const auto m1 = body1.match(bodyText(0));
    const auto m2 = body2.match(bodyText(1));
    const auto m3 = chat.match(str(entries[2].toObject(), "target"));
    QVERIFY2(m1.hasMatch(), qPrintable(bodyText(0)));
    QVERIFY2(m2.hasMatch(), qPrintable(bodyText(1)));
    QVERIFY2(m3.hasMatch(), qPrintable(str(entries[2].toObject(), "target")));
    QCOMPARE(str(entries[0].toObject(), "target"), QStringLiteral("http://www.tarvo.test/city.pl"));
    QCOMPARE(str(entries[1].toObject(), "target"), QStringLiteral("http://www.tarvo.test/city.pl"));
    // Each request drew its own cache-buster.
    const QSet<QString> busters{m1.captured(1), m2.captured(1), m3.captured(1)};
    // A set of three means all three busters differ; any repeat would shrink it.
    QCOMPARE(busters.size(), 3);
    QCOMPARE(m_e2e.world.roomOf(QStringLiteral("Вася")), 5);
}

void TestSession::phrasesReachTheCityChatWhole() {
    ConfigList& config = m_e2e.window->configList();
    config.setLine(layout::phraseLine(1), QStringLiteral("Всем привет, я Вася!"));
    // The "&", "#", "%" and "+" would split or alter the text if the program sent it unescaped;
    // the chat must show it unchanged.
    config.setLine(layout::phraseLine(2), QStringLiteral("ищу пару: 5&6 #1 100% a+b=c"));
    config.setLine(layout::kChatColorLine, QStringLiteral("Orange"));
    auto* label = m_e2e.window->findChild<QLabel*>(QStringLiteral("XPLabel6"));
    const int before = m_e2e.world.chat().size();
    for (int phrase : {1, 2}) {
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(m_e2e.window->phrases().isVisible());
        QTest::mouseClick(m_e2e.window->phrases().phrase(phrase), Qt::LeftButton);
        QVERIFY(!m_e2e.window->phrases().isVisible());
        // The expected count grows by the phrase number because phrases 1 and 2 are clicked in
        // turn: before+1, then before+2.
        QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.chat().size(), before + phrase, 15000);
    }
    const QJsonArray lines = m_e2e.world.chat();
    // Texts are read back from the config, so the check compares against what the config actually
    // stores.
    const QStringList texts{config.line(layout::phraseLine(1)), config.line(layout::phraseLine(2))};
    for (int i = 0; i < 2; ++i) {
        // Assumes the world records chat lines in the order the phrases were clicked.
        const QJsonObject line = lines[before + i].toObject();
        QCOMPARE(str(line, "text"), texts[i]);
        QCOMPARE(str(line, "color"), QStringLiteral("Orange"));
        QCOMPARE(str(line, "login"), QStringLiteral("Вася"));
        QCOMPARE(str(line, "host"), QStringLiteral("www.tarvo.test"));
    }
}

void TestSession::loginPanelLogsInWithAStructureCharacterInThePassword() {
    QAction* other = m_e2e.window->findChild<QAction*>(QStringLiteral("N2"));
    other->trigger();
    auto* login = m_e2e.window->findChild<QLineEdit*>(QStringLiteral("NewLogin"));
    auto* pass = m_e2e.window->findChild<QLineEdit*>(QStringLiteral("NewPass"));
    QTest::mouseClick(login, Qt::LeftButton);
    QTest::keyClicks(login, QStringLiteral("Knight"));
    QTest::mouseClick(pass, Qt::LeftButton);
    // "&" and "=" in the password would break a form body unless escaped; logging in proves they
    // arrived intact.
    QTest::keyClicks(pass, QStringLiteral("sword&shield=1"));
    QVERIFY(!m_e2e.world.isOnline(QStringLiteral("Knight")));
    QTest::keyClick(pass, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.world.isOnline(QStringLiteral("Knight")), 15000);
    // A successful login stores the account in slot 1 of the config.
    QCOMPARE(m_e2e.window->configList().line(layout::accountLoginLine(1)),
             QStringLiteral("Knight"));
    QCOMPARE(m_e2e.window->configList().line(layout::accountPasswordLine(1)),
             QStringLiteral("sword&shield=1"));
    // The account menu entry N01 takes the new login as its text.
    QCOMPARE(m_e2e.window->findChild<QAction*>(QStringLiteral("N01"))->text(),
             QStringLiteral("Knight"));
}

ORVIX_ENGINE_TEST_MAIN(TestSession)
#include "tst_e2e_session.moc"
