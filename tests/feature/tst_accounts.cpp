/*
 * Drives Accounts through a Rig that wires it to a fake browser, a configuration list with its
 * store, and recording alerts, so each test can read back the requests, alerts and hook calls it
 * caused. Login posts the entry form to the main server whatever page the browser shows.
 * AddAccount saves the pair first, then asks the ieOk hook, then logs in. Saved slots are kept
 * newest first and capped at five. Tests that touch storage open a TempWorkDir before any Rig; a
 * second Rig loading the configuration checks what was written rather than what sits in memory.
 */
#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/diagnosticlog.h"
#include "fakebrowser.h"
#include "session/accounts.h"
#include "session/gamenavigation.h"

#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QTest>

using namespace orvix;

namespace {

// Members are built in declaration order, so every object handed to a later initializer already
// exists; the hook lambdas capture this, read ieOk and append to events when Accounts calls them,
// in the order engine check, close, menu, hide.
struct Rig {
    RecordingAlerts alerts;
    DiagnosticLog log{alerts};
    ConfigList config;
    ConfigStore store{config, log, alerts};
    FakeBrowser webB;
    Hosts hosts;
    GameNavigation nav{webB, hosts};
    bool ieOk = true;
    QStringList events;
    Accounts accounts{webB,
                      nav,
                      config,
                      store,
                      alerts,
                      {[this] { return ieOk; }, [this] { events << QStringLiteral("close"); },
                       [this] { events << QStringLiteral("menu"); },
                       [this] { events << QStringLiteral("hide"); }}};
};

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void loginPostsTheEntryFormToTheMainServer_data();
    void loginPostsTheEntryFormToTheMainServer();
    void refusedWithoutTheAcceptedEngine();
    void newAccountsPushOutTheOldest();
    void failedSaveStopsBeforeTheLogin();
};

void TestAccounts::loginPostsTheEntryFormToTheMainServer_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("body");
    // The login and the fixed enter value go out as single-byte code-page bytes, not UTF-8, and
    // lastlogin repeats the login.
    QTest::newRow("cyrillic") << QStringLiteral("Вася") << QStringLiteral("vasya")
                              << QByteArray(
                                     "login=\xC2\xE0\xF1\xFF&psw=vasya&enter=\xC7\xE0\xE9\xF2\xE8"
                                     "&lastlogin=\xC2\xE0\xF1\xFF");
    // Typed text can't add fields or cut the body short.
    QTest::newRow("structure characters")
        << QStringLiteral("a+b c") << QStringLiteral("p&s=1#%")
        << QByteArray(
               "login=a%2Bb c&psw=p%26s%3D1%23%25&enter=\xC7\xE0\xE9\xF2\xE8&lastlogin=a%2Bb c");
    // Empty input still yields every field with an empty value, so the form keeps its shape.
    QTest::newRow("empty") << QString() << QString()
                           << QByteArray("login=&psw=&enter=\xC7\xE0\xE9\xF2\xE8&lastlogin=");
}

void TestAccounts::loginPostsTheEntryFormToTheMainServer() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QByteArray, body);
    Rig rig;
    // The browser sits on a city page, yet the expected address is the main entry page, so Login
    // must not take its target from location.
    rig.webB.location = QStringLiteral("http://krallcity.tarvo.test/main.pl");
    rig.accounts.Login(login, password);
    QCOMPARE(rig.webB.requests.size(), 1);
    const auto& r = rig.webB.requests[0];
    QCOMPARE(r.kind, FakeBrowser::Request::Kind::Post);
    QCOMPARE(r.address, QStringLiteral("http://www.tarvo.test/enter.pl"));
    // An empty frame means the post goes to the top-level page, not into a frame.
    QCOMPARE(r.frame, QString());
    QCOMPARE(r.body, body);
    // OwnLogin remembers what was sent, even an empty login.
    QCOMPARE(rig.accounts.OwnLogin(), login);
}

void TestAccounts::refusedWithoutTheAcceptedEngine() {
    TempWorkDir dir;
    Rig rig;
    rig.ieOk = false;
    // ok() reports the save, which succeeded; the refusal shows only in the missing request, the
    // alert and the close hook running first.
    QVERIFY(rig.accounts.AddAccount(QStringLiteral("Вася"), QStringLiteral("x")).ok());
    QVERIFY(rig.webB.requests.isEmpty());
    QCOMPARE(rig.alerts.messages, QStringList{QStringLiteral("Не корректная версия IE")});
    QCOMPARE(rig.events.first(), QStringLiteral("close"));
    QCOMPARE(rig.accounts.OwnLogin(), QString());
    // The pair from the panel was stored before the refusal.
    Rig next;
    // Loading into a separate Rig reads the written configuration; slot 1 holds the refused login.
    next.store.LoadConfiguration();
    QCOMPARE(next.config.line(layout::accountLoginLine(1)), QStringLiteral("Вася"));
}

void TestAccounts::newAccountsPushOutTheOldest() {
    TempWorkDir dir;
    Rig rig;
    // Six adds into five slots: each new pair goes to slot 1 and pushes the rest down, so user1
    // falls off the end.
    for (int i = 1; i <= 6; ++i)
        QVERIFY(
            rig.accounts.AddAccount(QStringLiteral("user%1").arg(i), QStringLiteral("pw%1").arg(i))
                .ok());
    QCOMPARE(rig.accounts.Names(), (QStringList{"user6", "user5", "user4", "user3", "user2"}));
    // Slot 5, the oldest kept, holds user2's password pw2.
    QCOMPARE(rig.config.line(layout::accountPasswordLine(5)), QStringLiteral("pw2"));
    // The first add calls the menu hook, then the hide hook, before anything else.
    QCOMPARE(rig.events.mid(0, 2), (QStringList{"menu", "hide"}));
    // Every add also logs in, one post per account.
    QCOMPARE(rig.webB.requests.size(), 6);

    Rig next;
    next.store.LoadConfiguration();
    QCOMPARE(next.accounts.Names(), rig.accounts.Names());
    // Slots count from 1: slot 2 is the second newest, user5, so its pair opens the body.
    next.accounts.LoginSaved(2);
    QCOMPARE(next.webB.requests.size(), 1);
    QVERIFY(next.webB.requests[0].body.startsWith("login=user5&psw=pw5&"));
}

void TestAccounts::failedSaveStopsBeforeTheLogin() {
    TempWorkDir dir;
    // A directory named config.temp makes the store's save fail, so AddAccount must report
    // failure.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.temp")));
    Rig rig;
    QVERIFY(!rig.accounts.AddAccount(QStringLiteral("a"), QStringLiteral("b")).ok());
    // Once the save fails nothing is posted and no hook runs.
    QVERIFY(rig.webB.requests.isEmpty());
    QCOMPARE(rig.config.line(layout::accountLoginLine(1)),
             QStringLiteral("a")); // the change in memory stays
    QVERIFY(rig.events.isEmpty());
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
