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

#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"
#include "worldprocess.h"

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

// The world's knobs that make answers late (delays.h in the world).
class WorldKnobs {
public:
    explicit WorldKnobs(quint16 port) : m_port(port) { m_net.setProxy(QNetworkProxy::NoProxy); }
    void hold(const QString& match) { call(u"/__world/delay?hold=1&match="_s + enc(match)); }
    void release(const QString& match) { call(u"/__world/release?match="_s + enc(match)); }
    void clear() { call(u"/__world/delay?clear=1"_s); }
    int held() {
        return QJsonDocument::fromJson(call(u"/__world/held"_s, false))
            .object()
            .value(u"held"_s)
            .toInt(-1);
    }

private:
    static QString enc(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }
    QByteArray call(const QString& path, bool post = true) {
        QNetworkRequest req(QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path)));
        QNetworkReply* reply = post ? m_net.post(req, QByteArray()) : m_net.get(req);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->readAll();
    }
    quint16 m_port;
    QNetworkAccessManager m_net;
};

QList<QJsonObject> requestsTo(WorldProcess& world, int since, const QString& host,
                              const QString& path, const QString& method = u"GET"_s) {
    QList<QJsonObject> out;
    for (const auto& v : world.log(since)) {
        const QJsonObject e = v.toObject();
        if (e.value(u"host"_s).toString() == host && e.value(u"path"_s).toString() == path &&
            e.value(u"method"_s).toString() == method)
            out << e;
    }
    return out;
}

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
    void cleanupTestCase();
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
    void openInW2(const QString& address) { m_w2->WebB2().Navigate(address); }
    void typeAddress(const QString& text) {
        m_w2->UrlEdit->clear();
        m_w2->UrlEdit->setFocus();
        // Key by key, Cyrillic too (keyClicks takes Latin-1 only).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_w2->UrlEdit, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::keyClick(m_w2->UrlEdit, Qt::Key_Return);
    }
    // The copy of a character page is in: the local file, with its summary, the field following.
    // Generous: a copy made anew takes a load, a fetch of the game page, a photo and a load.
    bool copyShown(int timeoutMs = 45000) {
        return QTest::qWaitFor(
            [&] {
                return m_w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                       m_w2->FollowAddress() && m_w2->Memo1().text().contains(u"Сила удара:"_s);
            },
            timeoutMs);
    }
    QWebEnginePage* mainPage() { return static_cast<WebEngineBrowser&>(m_window->WebB()).page(); }

    WorldProcess m_world;
    std::unique_ptr<WorldKnobs> m_knobs;
    std::unique_ptr<TempWorkDir> m_dir;
    Hosts m_hosts;
    RecordingAlerts m_alerts;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<W2Window> m_w2;
};

void TestW2Follows::initTestCase() {
    QVERIFY(m_world.start());
    m_knobs = std::make_unique<WorldKnobs>(m_world.port());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_world.port()));
}

void TestW2Follows::init() {
    m_knobs->clear();
    m_alerts = RecordingAlerts();
    m_dir = std::make_unique<TempWorkDir>();
    ConfigList seed;
    seed.setLine(15, u"Knight"_s);
    seed.setLine(16, u"demo"_s);
    seed.setLine(67, u"4"_s); // analyser "Нет"
    QFile f(m_dir->file(u"config.ex"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ConfigStore::EncodeFile(cp1251::encode(seed.text())));
    f.close();
    // A profile of its own for each test: no cache or cookie of an earlier test helps or hurts.
    m_profile = std::make_unique<QWebEngineProfile>();
    m_window = std::make_unique<TForm1>(m_profile.get(), m_hosts, &m_alerts);
    m_w2 = std::make_unique<W2Window>(m_profile.get());
    m_window->setSecondWindow(m_w2.get());
    m_window->show();
}

void TestW2Follows::cleanup() {
    m_knobs->clear();
    m_window.reset();
    m_w2.reset();
    m_profile.reset();
    m_dir.reset();
}

void TestW2Follows::cleanupTestCase() {
    m_knobs.reset();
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
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), log, 15000);
    QSignalSpy complete(&m_w2->WebB2(), &Browser::NavigateComplete2);
    // Each load: navigate complete first, then document complete.
    QString order;
    QObject guard;
    connect(&m_w2->WebB2(), &Browser::NavigateComplete2, &guard, [&order] { order += u'N'; });
    connect(&m_w2->WebB2(), &Browser::DocumentComplete, &guard, [&order] { order += u'D'; });
    m_window->settings().RB[2]->setChecked(true); // "Tarvo"
    const int since = m_world.lastSeq();
    if (byButton)
        QTest::mouseClick(m_w2->XPButton2, Qt::LeftButton);
    else
        typeAddress(log);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://www.tarvo.test/logs.pl?analiz=777"_s,
                              15000);
    QCOMPARE(requestsTo(m_world, since, m_hosts.main, u"/logs.pl"_s).size(), 2);
    QCOMPARE(complete.size(), 2); // the log again, then the analyser
    QTRY_COMPARE_WITH_TIMEOUT(order, u"NDND"_s, 15000);
}

// The player goes elsewhere while the copy waits for its photo: the copy never comes.
void TestW2Follows::lateCopyYieldsToANewerNavigation() {
    m_knobs->hold(u"orvix/foto/sirkn.htm"_s);
    m_knobs->hold(u"krallcity.tarvo.test/forum/"_s);
    QSignalSpy complete(&m_w2->WebB2(), &Browser::NavigateComplete2);
    m_window->friends().on(1)->trigger(); // Knight
    QTRY_COMPARE_WITH_TIMEOUT(m_knobs->held(), 1, 20000);
    typeAddress(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(m_knobs->held(), 2, 15000);
    const int since = m_world.lastSeq();
    m_knobs->release(u"orvix/foto/sirkn.htm"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        !requestsTo(m_world, since, m_hosts.makers, u"/orvix/foto/sirkn.htm"_s).isEmpty(), 15000);
    // Time for a copy to start loading, were one still coming.
    QTest::qWait(1500);
    m_knobs->release(u"krallcity.tarvo.test/forum/"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->WebB2().LocationURL(), kForum, 15000);
    QTest::qWait(1000);
    QCOMPARE(m_w2->WebB2().LocationURL(), kForum);
    QCOMPARE(m_w2->UrlEdit->text(), kForum);
    for (const auto& args : complete)
        QVERIFY2(!args.value(0).toString().startsWith(u"file:"_s),
                 qPrintable(args.value(0).toString()));
    QVERIFY(!QFile::exists(m_dir->file(u"temp.htm"_s)));
}

// A second character page while the photo list is on its way: its own copy, address and photo.
void TestW2Follows::secondCharacterPageGetsItsOwnCopyAndPhoto() {
    const int since = m_world.lastSeq();
    m_knobs->hold(u"orvix/foto/all2.htm"_s);
    m_window->friends().on(2)->trigger(); // demo
    QTRY_COMPARE_WITH_TIMEOUT(m_knobs->held(), 1, 20000);
    m_window->friends().on(1)->trigger(); // Knight
    const auto knightAsked = [&] {
        const auto asked = requestsTo(m_world, since, m_hosts.main, u"/inf.pl"_s);
        return std::any_of(asked.begin(), asked.end(), [](const QJsonObject& e) {
            return e.value(u"query"_s).toString() == u"login=Knight"_s;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(knightAsked(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->WebB2().LocationURL(), kKnight, 15000);
    QTest::qWait(1000); // Knight's page is read while the list is still held
    m_knobs->release(u"orvix/foto/all2.htm"_s);
    QVERIFY(copyShown());
    QVERIFY2(m_w2->Memo1().text().contains(u"<TITLE>Информация о Knight</TITLE>"_s),
             qPrintable(m_w2->Memo1().text().left(400)));
    QVERIFY(m_w2->Memo1().text().contains(u"sirkn.gif"_s));
    QCOMPARE(m_w2->UrlEdit->text(), kKnight);
    QCOMPARE(requestsTo(m_world, since, m_hosts.makers, u"/orvix/foto/all2.htm"_s).size(), 1);
    // "Обновить" reloads the character shown.
    const int again = m_world.lastSeq();
    QTest::mouseClick(m_w2->XPButton2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(m_world, again, m_hosts.main, u"/inf.pl"_s).isEmpty(),
                             15000);
    QCOMPARE(
        requestsTo(m_world, again, m_hosts.main, u"/inf.pl"_s).first().value(u"query"_s).toString(),
        u"login=Knight"_s);
}

// "<" and ">" over a copy show the copy again, fetched anew, and keep the way forward.
void TestW2Follows::historyReturnsToTheCopies() {
    m_window->friends().on(1)->trigger(); // Knight
    QVERIFY(copyShown());
    openInW2(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), kForum, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_w2->Memo1().text().contains(u"Форум"_s), 15000);

    for (int round = 0; round < 2; ++round) {
        const int since = m_world.lastSeq();
        QTest::mouseClick(m_w2->XPButton1, Qt::LeftButton); // "<"
        QVERIFY2(copyShown(), qPrintable(m_w2->WebB2().LocationURL()));
        QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), kKnight, 15000);
        QVERIFY(m_w2->Memo1().text().contains(u"Информация о Knight"_s));
        QVERIFY(!requestsTo(m_world, since, m_hosts.main, u"/inf.pl"_s).isEmpty());
        QTest::mouseClick(m_w2->XPButton3, Qt::LeftButton); // ">"
        QTRY_COMPARE_WITH_TIMEOUT(m_w2->WebB2().LocationURL(), kForum, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), kForum, 15000);
    }
    QVERIFY(m_window->log().lines().filter(u"Ошибка - Go"_s).isEmpty());
}

// A game page's form that posts into a new window reaches the server whole, shown in W2.
void TestW2Follows::formPostedIntoANewWindowArrivesWhole() {
    m_window->WebB().Navigate(u"http://www.tarvo.test/__race/postwindow.html"_s);
    QTRY_VERIFY_WITH_TIMEOUT(runScript(mainPage(), u"!!document.getElementById('go')"_s).toBool(),
                             15000);
    const int since = m_world.lastSeq();
    runScript(mainPage(), u"document.getElementById('go').click(); true"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->WebB2().LocationURL(), u"http://www.tarvo.test/w2post.pl"_s,
                              15000);
    const auto posts = requestsTo(m_world, since, m_hosts.main, u"/w2post.pl"_s, u"POST"_s);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(QByteArray::fromHex(posts.first().value(u"body_hex"_s).toString().toLatin1()),
             QByteArray("item=sword+7&count=2"));
    QVERIFY(requestsTo(m_world, since, m_hosts.main, u"/w2post.pl"_s).isEmpty()); // no GET
    QVERIFY(m_w2->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://www.tarvo.test/w2post.pl"_s, 15000);
}

// Logins one after another: the game's frames show the character just logged in.
void TestW2Follows::loginShowsTheNewCharacterEveryTime() {
    const QString mainFrame = u"(function () { try { return frames['main'].document.body.innerText;"
                              u" } catch (e) { return ''; } })()"_s;
    const struct {
        QString login, password;
    } logins[] = {{u"demo"_s, u"demo"_s}, {u"Тестер"_s, u"test123"_s}, {u"demo"_s, u"demo"_s}};
    for (const auto& l : logins) {
        const int since = m_world.lastSeq();
        m_window->accounts().Login(l.login, l.password);
        QTRY_VERIFY_WITH_TIMEOUT(
            !requestsTo(m_world, since, m_hosts.main, u"/enter.pl"_s, u"POST"_s).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(runScript(mainPage(), mainFrame).toString().contains(l.login),
                                 15000);
        QCOMPARE(requestsTo(m_world, since, m_hosts.main, u"/main.pl"_s).size(), 1);
    }
}

// Enter and "Обновить" in W2 fetch from the server, also what the cache still holds.
void TestW2Follows::typedAndReloadedAddressesComeFromTheServer() {
    openInW2(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), kForum, 15000);
    openInW2(u"http://www.tarvo.test/logs.pl?log=1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->UrlEdit->text(), u"http://www.tarvo.test/logs.pl?log=1"_s,
                              15000);
    int since = m_world.lastSeq();
    typeAddress(kForum);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_world, since, m_hosts.krall, u"/forum/"_s).size(), 1,
                              15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_w2->WebB2().LocationURL(), kForum, 15000);
    since = m_world.lastSeq();
    QTest::mouseClick(m_w2->XPButton2, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_world, since, m_hosts.krall, u"/forum/"_s).size(), 1,
                              15000);
    const QJsonObject reload = requestsTo(m_world, since, m_hosts.krall, u"/forum/"_s).first();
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
    m_world.set(u"demo"_s, u"battle=own7&team=1"_s);
    m_world.set(u"Knight"_s, u"battle=own7&team=2"_s);
    m_window->ShowEntryPage();
    QTRY_VERIFY_WITH_TIMEOUT(
        runScript(mainPage(), u"!!document.querySelector('input[name=login]')"_s).toBool(), 15000);
    const int since = m_world.lastSeq();
    runScript(mainPage(), u"document.querySelector('input[name=login]').value = 'demo';"
                          u"document.querySelector('input[name=psw]').value = 'demo';"
                          u"document.querySelector('input[name=enter]').click(); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_world.isOnline(u"demo"_s), 15000);
    QCOMPARE(requestsTo(m_world, since, m_hosts.main, u"/enter.pl"_s, u"POST"_s).size(), 1);
    QCOMPARE(m_window->accounts().OwnLogin(), u"demo"_s);
    m_window->battleChat().ToggleBattleChat();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->battleChat().List2->count(), 1, 15000);
    QVERIFY(m_alerts.messages.isEmpty());
}

void TestW2Follows::addressFieldShowsCyrillic_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("with scheme") << u"http://www.tarvo.test/inf.pl?login=Вася"_s;
    QTest::newRow("without scheme") << u"www.tarvo.test/inf.pl?login=Вася"_s;
}

// Cyrillic in W2's address field: sent as Windows-1251 escapes, shown as the letters.
void TestW2Follows::addressFieldShowsCyrillic() {
    QFETCH(QString, typed);
    m_w2->show();
    const int since = m_world.lastSeq();
    typeAddress(typed);
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(m_world, since, m_hosts.main, u"/inf.pl"_s).isEmpty(),
                             15000);
    QCOMPARE(
        requestsTo(m_world, since, m_hosts.main, u"/inf.pl"_s).first().value(u"query"_s).toString(),
        u"login=%C2%E0%F1%FF"_s);
    QVERIFY(copyShown());
    QCOMPARE(m_w2->UrlEdit->text(), u"http://www.tarvo.test/inf.pl?login=Вася"_s);
    // What goes out again is the same bytes.
    const int again = m_world.lastSeq();
    QTest::mouseClick(m_w2->XPButton2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(m_world, again, m_hosts.main, u"/inf.pl"_s).isEmpty(),
                             15000);
    QCOMPARE(
        requestsTo(m_world, again, m_hosts.main, u"/inf.pl"_s).first().value(u"query"_s).toString(),
        u"login=%C2%E0%F1%FF"_s);
    // For a picture of W2 (scripts/w2shot.sh): hold the window a while.
    if (const int hold = qEnvironmentVariableIntValue("ORVIX_W2_SHOT_HOLD_MS"); hold > 0) {
        qInfo("W2 held for a picture");
        QTest::qWait(hold);
    }
}

ORVIX_ENGINE_TEST_MAIN(TestW2Follows)
#include "tst_e2e_w2follow.moc"
