#include "app/form1.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/webenginebrowser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"
#include "w2/characterpages.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QAction>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

const QString kKnight = u"http://www.tarvo.test/inf.pl?login=Knight"_s;
const QString kDemo = u"http://www.tarvo.test/inf.pl?login=demo"_s;
const QString kForum = u"http://krallcity.tarvo.test/forum/"_s;

// Runs a script in the page's own world and waits for its value.
QVariant runScript(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

} // namespace

// W2 and the game browser against the real engine and the world, with answers made late where
// navigations race each other.
class TestW2Follows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameAddressAgainCompletesANavigation_data();
    void sameAddressAgainCompletesANavigation();
    void lateCopyYieldsToANewerNavigation();
    void secondCharacterPageGetsItsOwnCopyAndPhoto();
    void historyReturnsToTheCopies();
    void formPostedIntoANewWindowArrivesWhole();
    void loginShowsTheNewCharacterEveryTime();
    void typedAndReloadedAddressesComeFromTheServer();
    void ownLoginOnTheGamesEntryPage();
    void addressFieldShowsCyrillic_data();
    void addressFieldShowsCyrillic();

private:
    void openInW2(const QString& address) { m_e2e.w2->WebB2().Navigate(address); }
    void typeAddress(const QString& text) {
        m_e2e.w2->UrlEdit->clear();
        m_e2e.w2->UrlEdit->setFocus();
        // Key by key, Cyrillic too (keyClicks takes Latin-1 only).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_e2e.w2->UrlEdit, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::keyClick(m_e2e.w2->UrlEdit, Qt::Key_Return);
    }
    // The copy of a character page is in: the local file, with its summary, the field following.
    // Generous: a copy made anew takes a load, a fetch of the game page, a photo and a load.
    bool copyShown(int timeoutMs = 45000) {
        return QTest::qWaitFor(
            [&] {
                return m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                       m_e2e.w2->FollowAddress() &&
                       m_e2e.w2->Memo1().text().contains(u"Сила удара:"_s);
            },
            timeoutMs);
    }
    // The query of the first character page the game was asked for after `since`, or "" when
    // none came.
    QString characterPageQueryAfter(int since) {
        QList<QJsonObject> asked;
        (void)QTest::qWaitFor(
            [&] {
                asked = m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s, u"GET"_s);
                return !asked.isEmpty();
            },
            15000);
        return asked.isEmpty() ? QString() : asked.first().value(u"query"_s).toString();
    }
    QWebEnginePage* mainPage() {
        return static_cast<WebEngineBrowser&>(m_e2e.window->WebB()).page();
    }

    E2eFixture m_e2e;
};

void TestW2Follows::initTestCase() {
    QVERIFY(m_e2e.startWorld());
}

void TestW2Follows::init() {
    m_e2e.world.delay(QString(), 0); // every delay and hold ends
    m_e2e.alerts = RecordingAlerts();
    ConfigList seed;
    seed.setLine(layout::friendLine(1), u"Knight"_s);
    seed.setLine(layout::friendLine(2), u"demo"_s);
    seed.setLine(layout::kAnalyserLine, u"4"_s); // analyser "Нет"
    QVERIFY(m_e2e.makeProgramFolder(seed));
    // A profile of its own for each test: no cache or cookie of an earlier test helps or hurts.
    m_e2e.buildWindows({.ownProfile = true});
}

void TestW2Follows::cleanup() {
    m_e2e.world.delay(QString(), 0);
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

void TestW2Follows::sameAddressAgainCompletesANavigation_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Обновить") << true;
    QTest::newRow("Enter in UrlEdit") << false;
}

// A log W2 already shows, loaded again after "Tarvo" was chosen, goes on to the analyser.
void TestW2Follows::sameAddressAgainCompletesANavigation() {
    QFETCH(bool, byButton);
    const QString log = u"http://www.tarvo.test/logs.pl?log=777"_s;
    openInW2(log);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), log, 15000);
    QSignalSpy complete(&m_e2e.w2->WebB2(), &Browser::NavigateComplete2);
    // Each load: navigate complete first, then document complete.
    QString order;
    QObject guard;
    connect(&m_e2e.w2->WebB2(), &Browser::NavigateComplete2, &guard, [&order] { order += u'N'; });
    connect(&m_e2e.w2->WebB2(), &Browser::DocumentComplete, &guard, [&order] { order += u'D'; });
    m_e2e.window->settings().RB[2]->setChecked(true); // "Tarvo"
    const int since = m_e2e.world.lastSeq();
    if (byButton)
        QTest::mouseClick(m_e2e.w2->XPButton2, Qt::LeftButton);
    else
        typeAddress(log);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(),
                              u"http://www.tarvo.test/logs.pl?analiz=777"_s, 15000);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/logs.pl"_s, u"GET"_s).size(), 2);
    QCOMPARE(complete.size(), 2); // the log again, then the analyser
    QTRY_COMPARE_WITH_TIMEOUT(order, u"NDND"_s, 15000);
}

// The player goes elsewhere while the copy waits for its photo: the copy never comes.
void TestW2Follows::lateCopyYieldsToANewerNavigation() {
    m_e2e.world.hold(u"orvix/foto/sirkn.htm"_s);
    m_e2e.world.hold(u"krallcity.tarvo.test/forum/"_s);
    QSignalSpy complete(&m_e2e.w2->WebB2(), &Browser::NavigateComplete2);
    m_e2e.window->friends().on(1)->trigger(); // Knight
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.held(), 1, 20000);
    typeAddress(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.held(), 2, 15000);
    const int since = m_e2e.world.lastSeq();
    m_e2e.world.release(u"orvix/foto/sirkn.htm"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/orvix/foto/sirkn.htm"_s, u"GET"_s)
             .isEmpty(),
        15000);
    // Time for a copy to start loading, were one still coming.
    QTest::qWait(1500);
    m_e2e.world.release(u"krallcity.tarvo.test/forum/"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(), kForum, 15000);
    QTest::qWait(1000);
    QCOMPARE(m_e2e.w2->WebB2().LocationURL(), kForum);
    QCOMPARE(m_e2e.w2->UrlEdit->text(), kForum);
    for (const auto& args : complete)
        QVERIFY2(!args.value(0).toString().startsWith(u"file:"_s),
                 qPrintable(args.value(0).toString()));
    QVERIFY(!QFile::exists(m_e2e.file(u"temp.htm"_s)));
}

// A second character page while the photo list is on its way: its own copy, address and photo.
void TestW2Follows::secondCharacterPageGetsItsOwnCopyAndPhoto() {
    const int since = m_e2e.world.lastSeq();
    m_e2e.world.hold(u"orvix/foto/all2.htm"_s);
    m_e2e.window->friends().on(2)->trigger(); // demo
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.world.held(), 1, 20000);
    m_e2e.window->friends().on(1)->trigger(); // Knight
    const auto knightAsked = [&] {
        const auto asked = m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s, u"GET"_s);
        return std::any_of(asked.begin(), asked.end(), [](const QJsonObject& e) {
            return e.value(u"query"_s).toString() == u"login=Knight"_s;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(knightAsked(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(), kKnight, 15000);
    QTest::qWait(1000); // Knight's page is read while the list is still held
    m_e2e.world.release(u"orvix/foto/all2.htm"_s);
    QVERIFY(copyShown());
    QVERIFY2(m_e2e.w2->Memo1().text().contains(u"<TITLE>Информация о Knight</TITLE>"_s),
             qPrintable(m_e2e.w2->Memo1().text().left(400)));
    QVERIFY(m_e2e.w2->Memo1().text().contains(u"sirkn.gif"_s));
    QCOMPARE(m_e2e.w2->UrlEdit->text(), kKnight);
    QCOMPARE(
        m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/orvix/foto/all2.htm"_s, u"GET"_s).size(), 1);
    // "Обновить" reloads the character shown.
    const int again = m_e2e.world.lastSeq();
    QTest::mouseClick(m_e2e.w2->XPButton2, Qt::LeftButton);
    QCOMPARE(characterPageQueryAfter(again), u"login=Knight"_s);
}

// "<" and ">" over a copy show the copy again, fetched anew, and keep the way forward.
void TestW2Follows::historyReturnsToTheCopies() {
    m_e2e.window->friends().on(1)->trigger(); // Knight
    QVERIFY(copyShown());
    openInW2(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), kForum, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->Memo1().text().contains(u"Форум"_s), 15000);

    for (int round = 0; round < 2; ++round) {
        const int since = m_e2e.world.lastSeq();
        QTest::mouseClick(m_e2e.w2->XPButton1, Qt::LeftButton); // "<"
        QVERIFY2(copyShown(), qPrintable(m_e2e.w2->WebB2().LocationURL()));
        QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), kKnight, 15000);
        QVERIFY(m_e2e.w2->Memo1().text().contains(u"Информация о Knight"_s));
        QVERIFY(!m_e2e.requestsTo(since, m_e2e.hosts.main, u"/inf.pl"_s, u"GET"_s).isEmpty());
        QTest::mouseClick(m_e2e.w2->XPButton3, Qt::LeftButton); // ">"
        QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(), kForum, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), kForum, 15000);
    }
    QVERIFY(m_e2e.window->log().lines().filter(u"Ошибка - Go"_s).isEmpty());
}

// A game page's form that posts into a new window reaches the server whole, shown in W2.
void TestW2Follows::formPostedIntoANewWindowArrivesWhole() {
    m_e2e.window->WebB().Navigate(u"http://www.tarvo.test/__race/postwindow.html"_s);
    QTRY_VERIFY_WITH_TIMEOUT(runScript(mainPage(), u"!!document.getElementById('go')"_s).toBool(),
                             15000);
    const int since = m_e2e.world.lastSeq();
    runScript(mainPage(), u"document.getElementById('go').click(); true"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(), u"http://www.tarvo.test/w2post.pl"_s,
                              15000);
    const auto posts = m_e2e.requestsTo(since, m_e2e.hosts.main, u"/w2post.pl"_s, u"POST"_s);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(QByteArray::fromHex(posts.first().value(u"body_hex"_s).toString().toLatin1()),
             QByteArray("item=sword+7&count=2"));
    QVERIFY(
        m_e2e.requestsTo(since, m_e2e.hosts.main, u"/w2post.pl"_s, u"GET"_s).isEmpty()); // no GET
    QVERIFY(m_e2e.w2->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), u"http://www.tarvo.test/w2post.pl"_s,
                              15000);
}

// Logins one after another: the game's frames show the character just logged in.
void TestW2Follows::loginShowsTheNewCharacterEveryTime() {
    const QString mainFrame = u"(function () { try { return frames['main'].document.body.innerText;"
                              u" } catch (e) { return ''; } })()"_s;
    const struct {
        QString login, password;
    } logins[] = {{u"demo"_s, u"demo"_s}, {u"Тестер"_s, u"test123"_s}, {u"demo"_s, u"demo"_s}};
    for (const auto& l : logins) {
        const int since = m_e2e.world.lastSeq();
        m_e2e.window->accounts().Login(l.login, l.password);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_e2e.requestsTo(since, m_e2e.hosts.main, u"/enter.pl"_s, u"POST"_s).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(runScript(mainPage(), mainFrame).toString().contains(l.login),
                                 15000);
        QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/main.pl"_s, u"GET"_s).size(), 1);
    }
}

// Enter and "Обновить" in W2 fetch from the server, also what the cache still holds.
void TestW2Follows::typedAndReloadedAddressesComeFromTheServer() {
    openInW2(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), kForum, 15000);
    openInW2(u"http://www.tarvo.test/logs.pl?log=1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->UrlEdit->text(), u"http://www.tarvo.test/logs.pl?log=1"_s,
                              15000);
    int since = m_e2e.world.lastSeq();
    typeAddress(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_e2e.requestsTo(since, m_e2e.hosts.krall, u"/forum/"_s, u"GET"_s).size(), 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(), kForum, 15000);
    since = m_e2e.world.lastSeq();
    QTest::mouseClick(m_e2e.w2->XPButton2, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_e2e.requestsTo(since, m_e2e.hosts.krall, u"/forum/"_s, u"GET"_s).size(), 1, 15000);
    const QJsonObject reload =
        m_e2e.requestsTo(since, m_e2e.hosts.krall, u"/forum/"_s, u"GET"_s).first();
    bool noCache = false;
    for (const auto& h : reload.value(u"headers"_s).toArray()) {
        const QJsonArray pair = h.toArray();
        if (pair.size() == 2 &&
            pair[0].toString().compare(u"Cache-Control"_s, Qt::CaseInsensitive) == 0)
            noCache = pair[1].toString().contains(u"no-cache"_s);
    }
    QVERIFY2(noCache, qPrintable(QJsonDocument(reload).toJson()));
}

// A login on the game's own entry form tells the battle chat who the player is.
void TestW2Follows::ownLoginOnTheGamesEntryPage() {
    m_e2e.world.set(u"demo"_s, u"battle=own7&team=1"_s);
    m_e2e.world.set(u"Knight"_s, u"battle=own7&team=2"_s);
    m_e2e.window->ShowEntryPage();
    QTRY_VERIFY_WITH_TIMEOUT(
        runScript(mainPage(), u"!!document.querySelector('input[name=login]')"_s).toBool(), 15000);
    const int since = m_e2e.world.lastSeq();
    runScript(mainPage(), u"document.querySelector('input[name=login]').value = 'demo';"
                          u"document.querySelector('input[name=psw]').value = 'demo';"
                          u"document.querySelector('input[name=enter]').click(); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.world.isOnline(u"demo"_s), 15000);
    QCOMPARE(m_e2e.requestsTo(since, m_e2e.hosts.main, u"/enter.pl"_s, u"POST"_s).size(), 1);
    QCOMPARE(m_e2e.window->accounts().OwnLogin(), u"demo"_s);
    m_e2e.window->battleChat().ToggleBattleChat();
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.window->battleChat().List2->count(), 1, 15000);
    QVERIFY(m_e2e.alerts.messages.isEmpty());
}

void TestW2Follows::addressFieldShowsCyrillic_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("with scheme") << u"http://www.tarvo.test/inf.pl?login=Вася"_s;
    QTest::newRow("without scheme") << u"www.tarvo.test/inf.pl?login=Вася"_s;
}

// Cyrillic in W2's address field: sent as Windows-1251 escapes, shown as the letters.
void TestW2Follows::addressFieldShowsCyrillic() {
    QFETCH(QString, typed);
    m_e2e.w2->show();
    const int since = m_e2e.world.lastSeq();
    typeAddress(typed);
    QCOMPARE(characterPageQueryAfter(since), u"login=%C2%E0%F1%FF"_s);
    QVERIFY(copyShown());
    QCOMPARE(m_e2e.w2->UrlEdit->text(), u"http://www.tarvo.test/inf.pl?login=Вася"_s);
    // What goes out again is the same bytes.
    const int again = m_e2e.world.lastSeq();
    QTest::mouseClick(m_e2e.w2->XPButton2, Qt::LeftButton);
    QCOMPARE(characterPageQueryAfter(again), u"login=%C2%E0%F1%FF"_s);
    // For a picture of W2 (scripts/w2shot.sh): hold the window a while.
    if (const int hold = qEnvironmentVariableIntValue("ORVIX_W2_SHOT_HOLD_MS"); hold > 0) {
        qInfo("W2 held for a picture");
        QTest::qWait(hold);
    }
}

ORVIX_ENGINE_TEST_MAIN(TestW2Follows)
#include "tst_e2e_w2follow.moc"
