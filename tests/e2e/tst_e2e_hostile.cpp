/*
 * Runs the program against pages and servers that misbehave: a server that sends a byte a second,
 * one that sends an oversized answer, pages that loop on script dialogs or keep opening windows, a
 * frameset whose main frame is on another host, and page processes killed with SIGKILL. Most tests
 * start StallProbe before acting and end by requiring its longest measured gap to stay under 250
 * ms, next to checks on the world's request log, the diagnostic log text and the top-level
 * windows. All tests share one fixture and run in declaration order, so the logged-in account,
 * W2's Self/New mode and earlier log lines carry over. Log counts are therefore taken before
 * acting and compared as differences.
 */
#include "actions/backpackpanel.h"
#include "app/form1.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/webenginebrowser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "session/accounts.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "stallprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <csignal>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

QString str(const QJsonObject& o, const char* key) {
    // Returns an empty string when the key is missing or its value is not a string.
    return o.value(QLatin1String(key)).toString();
}

// Resident memory of this process in MB (the engine's pages live in other processes).
qint64 residentMb() {
    // Reads the VmRSS line, which is given in kB, and divides by 1024. For example, "VmRSS:
    // 204800 kB" loses its six-character label, is trimmed, and its first word 204800 gives 200
    // MB. The function returns -1 when the file cannot be opened or has no such line.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

// Answers script dialogs the way a player fed up with a page would: OK on the first, tick
// "silence" and OK on the second, and counts every one that came.
class DialogDriver : public QObject {
public:
    // Polls every 30 ms, because a script dialog runs its own modal loop and the test cannot act
    // on it from its own code path.
    DialogDriver() {
        m_timer.setInterval(30);
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
        m_timer.start();
    }
    // Number of distinct script dialogs handled so far.
    int shown = 0;
    // One entry per handled dialog, in order: whether it carried the silence check box.
    QList<bool> offeredSilence;

private:
    // Only dialogs named ScriptDialog are handled, and each one only once. m_last is a QPointer,
    // so it becomes null once its dialog is deleted and cannot make a later dialog look already
    // seen. When the OK button is missing, the dialog is accepted directly instead.
    void poll() {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != u"ScriptDialog"_s || box == m_last)
            return;
        m_last = box;
        ++shown;
        auto* silence = box->findChild<QCheckBox*>(u"SilenceDialogs"_s);
        offeredSilence << (silence != nullptr);
        if (silence) {
            QCOMPARE(silence->text(), u"Не показывать больше диалоги этой страницы"_s);
            QTest::mouseClick(silence, Qt::LeftButton);
        }
        auto* ok = box->findChild<QPushButton*>(u"ScriptDialogOk"_s);
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->accept();
    }
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

// Counts only visible top-level views, so windows that were closed but not yet deleted do not
// count.
int shownPageWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QWebEngineView*>(w) && w->isVisible())
            ++n;
    return n;
}

} // namespace

// Pages and servers that behave as badly as anybody's may: the program stays responsive,
// bounded and working.
class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void drippingServerEndsWithinTheDeadline();
    void hugeAnswerIsCutOff();
    void alertLoopCanBeSilenced();
    void hiddenBrowsersShowNoDialog();
    void windowLoopInSelfModeLeavesNothingBehind();
    void windowLoopLetThroughIsCapped();
    void frameOnAnotherHostKeepsTheQueueGoing();
    void missingFrameOpensW2();
    void killedRendererIsReloadedOnce_data();
    void killedRendererIsReloadedOnce();
    void killedBackpackRendererShowsEmpty();

private:
    bool login(const QString& name, const QString& password);
    bool loadInWebB(const QString& address);
    // Joins all log lines with newlines so that count() counts a phrase across the whole log.
    QString logText() const { return m_e2e.window->log().lines().join(u'\n'); }
    // Relies on the main window's browser being a WebEngineBrowser, which is what gives access to
    // its page and its child pages.
    WebEngineBrowser& webB() { return static_cast<WebEngineBrowser&>(m_e2e.window->WebB()); }
    // The world's log after `since` with the engine's own side requests left out.
    QJsonArray requestsTo(int since, const QString& pathPart);

    E2eFixture m_e2e;
    // Measures how long the event loop went without running; longestGapMs is read after each
    // scenario.
    StallProbe m_probe;
};

void TestHostile::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    QVERIFY(m_e2e.makeProgramFolder());
    // No login is done here; each test logs in with the account whose behaviour it needs.
    m_e2e.buildWindows();
}

void TestHostile::cleanupTestCase() {
    // Page windows opened by the tests are closed first, before the fixture tears down the main
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QWebEngineView*>(w))
            w->close();
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

bool TestHostile::login(const QString& name, const QString& password) {
    const bool ok = m_e2e.logIn(name, password);
    // The engine's own work after a load (first paint, frames) is not what the probes measure.
    QTest::qWait(1000);
    return ok;
}

bool TestHostile::loadInWebB(const QString& address) {
    return E2eFixture::load(m_e2e.window->WebB(), address);
}

QJsonArray TestHostile::requestsTo(int since, const QString& pathPart) {
    // Keeps entries whose target contains pathPart anywhere, so callers pass a full address when
    // the host matters and a path or query fragment when it does not.
    QJsonArray out;
    for (const auto& e : m_e2e.world.log(since))
        if (str(e.toObject(), "target").contains(pathPart))
            out.append(e);
    return out;
}

void TestHostile::drippingServerEndsWithinTheDeadline() {
    // The character page of this login comes one byte a second, for minutes.
    QVERIFY(login(u"hostile-drip"_s, u"x"_s));
    m_e2e.alerts.messages.clear();
    m_probe.start();
    QElapsedTimer clock;
    clock.start();
    // XPLabel16 asks for the character page, which never finishes. The program must give up, show
    // the alert counted below within 25 seconds, and log a connection error naming the address.
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel16"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.alerts.messages.count(u"Вы не в бою!"_s), 1, 30000);
    QVERIFY2(clock.elapsed() < 25000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(logText().contains(u"Ошибка связи: http://www.tarvo.test/inf.pl?login=hostile-drip"_s));
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::hugeAnswerIsCutOff() {
    // 300 MB for a character page.
    QVERIFY(login(u"hostile-huge"_s, u"x"_s));
    m_e2e.alerts.messages.clear();
    const qint64 before = residentMb();
    m_probe.start();
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel16"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.alerts.messages.count(u"Вы не в бою!"_s), 1, 30000);
    QVERIFY(logText().contains(u"Ошибка связи: http://www.tarvo.test/inf.pl?login=hostile-huge"_s));
    const qint64 grown = residentMb() - before;
    // Growth under 100 MB shows the answer was cut off instead of being held whole in this
    // process.
    QVERIFY2(grown < 100, qPrintable(u"grew by %1 MB"_s.arg(grown)));
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::alertLoopCanBeSilenced() {
    // The driver is held through unique_ptr so it can be destroyed before the second load; a fresh
    // driver then counts that load's dialogs alone.
    auto driver = std::make_unique<DialogDriver>();
    const int since = m_e2e.world.lastSeq();
    m_probe.start();
    m_e2e.w2->WebB2().Navigate(u"http://www.tarvo.test/hostile/alerts"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, u"/hostile/report"_s).size(), 1, 20000);
    // One box plainly, the second offers silence; once ticked, the rest return at once.
    QCOMPARE(driver->shown, 2);
    QCOMPARE(driver->offeredSilence, (QList<bool>{false, true}));
    driver.reset();
    const QJsonArray report = requestsTo(since, u"/hostile/report"_s);
    // The page reports what its confirm and prompt calls returned once its dialogs were silenced.
    QCOMPARE(str(report[0].toObject(), "query"), u"confirm=false&prompt=null"_s);
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));

    // The same page loaded again is a new document: its boxes show again.
    DialogDriver again;
    const int since2 = m_e2e.world.lastSeq();
    m_e2e.w2->WebB2().Navigate(u"http://www.tarvo.test/hostile/alerts"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since2, u"/hostile/report"_s).size(), 1, 20000);
    QCOMPARE(again.shown, 2);
}

void TestHostile::hiddenBrowsersShowNoDialog() {
    DialogDriver driver;
    // WebChat is one of the main window's hidden browsers. The same alerts page must show no
    // dialog at all there, and it reports the same answers as a silenced page.
    auto* webChat = m_e2e.window->findChild<WebEngineBrowser*>(u"WebChat"_s);
    QVERIFY(webChat);
    const int since = m_e2e.world.lastSeq();
    m_probe.start();
    webChat->Navigate(u"http://www.tarvo.test/hostile/alerts"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, u"/hostile/report"_s).size(), 1, 20000);
    QCOMPARE(driver.shown, 0);
    QCOMPARE(str(requestsTo(since, u"/hostile/report"_s)[0].toObject(), "query"),
             u"confirm=false&prompt=null"_s);
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::windowLoopInSelfModeLeavesNothingBehind() {
    QCOMPARE(m_e2e.w2->XPButton5->text(), u"Self"_s);
    const int since = m_e2e.world.lastSeq();
    m_probe.start();
    // The page asks for 60 windows while W2 is in Self mode; at most 21 engine pages may exist,
    // W2's own plus the 20 allowed.
    m_e2e.w2->WebB2().Navigate(u"http://www.tarvo.test/hostile/windows?n=60"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, u"/hostile/report"_s).size(), 1, 20000);
    QTest::qWait(1000);
    QVERIFY(m_e2e.w2->engine().findChildren<QWebEnginePage*>().size() <= 21);

    // The player leaves the page: nothing it opened goes on.
    QSignalSpy left(&m_e2e.w2->WebB2(), &Browser::DocumentComplete);
    m_e2e.w2->WebB2().Navigate(u"http://www.tarvo.test/hostile/elsewhere"_s);
    QVERIFY(left.wait(20000));
    // The sequence number is taken only after a short pause, so requests already in flight when
    // the page was left are not counted; then 1.5 seconds must pass with no beacon.
    QTest::qWait(500);
    const int after = m_e2e.world.lastSeq();
    QTest::qWait(1500);
    QCOMPARE(requestsTo(after, u"/hostile/beacon"_s).size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->engine().findChildren<QWebEnginePage*>().size(), 1, 5000);
    // The page asked for 60; it got 20 at most, and the refusals are one log line.
    QCOMPARE(logText().count(u"больше 20 окон"_s), 1);
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::windowLoopLetThroughIsCapped() {
    const int linesBefore = logText().count(u"больше 20 окон"_s);
    // Switches W2 to New so the opened windows become real top-level windows, which are then
    // counted.
    QTest::mouseClick(m_e2e.w2->XPButton5, Qt::LeftButton);
    QCOMPARE(m_e2e.w2->XPButton5->text(), u"New"_s);
    const int since = m_e2e.world.lastSeq();
    m_e2e.w2->WebB2().Navigate(u"http://www.tarvo.test/hostile/windows?n=30"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, u"/hostile/report"_s).size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(logText().count(u"больше 20 окон"_s), linesBefore + 1, 10000);
    QTest::qWait(1000);
    // Exactly 20 windows are shown out of the 30 requested, and the refusals add a single log
    // line.
    QCOMPARE(shownPageWindows(), 20);
    QCOMPARE(logText().count(u"больше 20 окон"_s), linesBefore + 1);

    // The player closes them; they are gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QWebEngineView*>(w))
            w->close();
    QTRY_COMPARE_WITH_TIMEOUT(shownPageWindows(), 0, 5000);
    QTest::qWait(200);
    int left = 0;
    // Counting hidden views too shows the closed windows were deleted, not just hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        left += qobject_cast<QWebEngineView*>(w) ? 1 : 0;
    QCOMPARE(left, 0);
    // W2 is put back into Self mode for the tests that follow.
    QTest::mouseClick(m_e2e.w2->XPButton5, Qt::LeftButton);
    QCOMPARE(m_e2e.w2->XPButton5->text(), u"Self"_s);
}

void TestHostile::frameOnAnotherHostKeepsTheQueueGoing() {
    QVERIFY(login(u"demo"_s, u"demo"_s));
    // Waiting until the world marks demo online ensures the session is live before the frameset is
    // loaded.
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.world.isOnline(u"demo"_s), 15000);
    // The game's frameset with its main frame on the forum's host.
    int since = m_e2e.world.lastSeq();
    QVERIFY(loadInWebB(u"http://www.tarvo.test/hostile/frameset"_s));
    // The frameset is ready once its foreign main frame has been requested; the pause lets that
    // frame settle.
    QTRY_COMPARE_WITH_TIMEOUT(
        requestsTo(since, u"http://forum.gamehub.test/hostile/elsewhere"_s).size(), 1, 15000);
    QTest::qWait(500);

    since = m_e2e.world.lastSeq();
    m_probe.start();
    // "Обновить", a room on the mini-map, a take-off: each reaches the world, in order.
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel1"_s), Qt::LeftButton);
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel2"_s), Qt::LeftButton);
    QTest::mouseClick(
        m_e2e.window->findChild<QWidget*>(u"PanelMap"_s)->findChild<QPushButton*>(u"XPButton6"_s),
        Qt::LeftButton);
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel5"_s), Qt::LeftButton);
    QTest::mouseClick(m_e2e.window->findChild<QPushButton*>(u"XPButton25"_s), Qt::LeftButton);

    // Lists the world's requests since the clicks as method, target and body, with the body turned
    // from hex into Latin-1 text. Images, style sheets and beacons are left out, so only the
    // game's own requests remain.
    const auto game = [&] {
        QStringList seen;
        for (const auto& e : m_e2e.world.log(since)) {
            const QJsonObject o = e.toObject();
            const QString target = str(o, "target");
            if (target.contains(u"/i/"_s) || target.contains(u".css"_s) ||
                target.contains(u"/hostile/beacon"_s))
                continue;
            seen << str(o, "method") + u' ' + target + u' ' +
                        QString::fromLatin1(QByteArray::fromHex(str(o, "body_hex").toLatin1()));
        }
        return seen;
    };
    // The take-off is the last of the five clicks, so one setdown request means the queue has run
    // to its end.
    QTRY_VERIFY_WITH_TIMEOUT(game().filter(u"setdown"_s).size() == 1, 40000);
    const QStringList seen = game();
    // "battle.pl" is resolved against the frame's own page, on the forum's host.
    const QList<QRegularExpression> expected{
        QRegularExpression(u"^GET http://forum\\.gamehub\\.test/hostile/battle\\.pl "_s),
        QRegularExpression(u"^POST http://www\\.tarvo\\.test/city\\.pl setch=799&level1=\\d+$"_s),
        QRegularExpression(u"^POST http://www\\.tarvo\\.test/city\\.pl setch=799&level5=\\d+$"_s),
        QRegularExpression(u"^GET http://www\\.tarvo\\.test/ch\\.pl\\?online=1&n=&\\d+ "_s),
        QRegularExpression(u"^GET http://www\\.tarvo\\.test/main\\.pl\\?setdown=w9&\\d+ "_s),
    };
    // The patterns are matched as an ordered subsequence: at advances only when the next pattern
    // matches, so unrelated lines in between are allowed but order is not; all five must be
    // reached.
    int at = 0;
    for (const QString& line : seen)
        if (at < expected.size() && expected[at].match(line).hasMatch())
            ++at;
    QVERIFY2(at == expected.size(), qPrintable(seen.join(u'\n')));

    // A post to the game's own host into the foreign frame keeps its exact bytes: "Все" takes
    // everything off and posts "top=Вернуться" in Windows-1251.
    since = m_e2e.world.lastSeq();
    QVERIFY(loadInWebB(u"http://www.tarvo.test/hostile/frameset"_s));
    QTRY_COMPARE_WITH_TIMEOUT(
        requestsTo(since, u"http://forum.gamehub.test/hostile/elsewhere"_s).size(), 1, 15000);
    QTest::qWait(500);
    since = m_e2e.world.lastSeq();
    // XPButton36 must produce two /main.pl requests: a GET into the foreign frame, then a POST to
    // the game's host, whose body is compared byte for byte as hex.
    QTest::mouseClick(m_e2e.window->findChild<QPushButton*>(u"XPButton36"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, u"/main.pl"_s).size(), 2, 20000);
    const QJsonArray all = requestsTo(since, u"/main.pl"_s);
    QCOMPARE(str(all[0].toObject(), "target"),
             u"http://forum.gamehub.test/hostile/main.pl?setdown=all"_s);
    QCOMPARE(str(all[1].toObject(), "target"), u"http://www.tarvo.test/main.pl"_s);
    QCOMPARE(str(all[1].toObject(), "body_hex"), u"746f703dc2e5f0edf3f2fcf1ff"_s);
    // The answer is shown in the frame, which is the game's again.
    const auto frameAddress = [&]() -> QString {
        QString address;
        bool done = false;
        webB().page()->runJavaScript(
            u"(function () { try { return frames.main.location.href; } catch (e) { return 'foreign'; } })()"_s,
            [&](const QVariant& v) {
                address = v.toString();
                done = true;
            });
        for (int i = 0; i < 100 && !done; ++i)
            QTest::qWait(50);
        return address;
    };
    QTRY_COMPARE_WITH_TIMEOUT(frameAddress(), u"http://www.tarvo.test/main.pl"_s, 10000);
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::missingFrameOpensW2() {
    // A page without frames in the main browser.
    QVERIFY(loadInWebB(u"http://www.tarvo.test/hostile/elsewhere"_s));
    m_e2e.w2->hide();
    const int since = m_e2e.world.lastSeq();
    m_probe.start();
    // On a page without frames, XPLabel1 cannot use a frame, so the request must open in W2
    // instead.
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel1"_s), Qt::LeftButton);
    // Resolved against the page, as the browser resolves a new window's address.
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL(),
                              u"http://www.tarvo.test/hostile/battle.pl"_s, 15000);
    QVERIFY(m_e2e.w2->isVisible());
    QCOMPARE(requestsTo(since, u"/battle.pl"_s).size(), 1);
    // The throw-away window that carried the address is gone.
    QTRY_COMPARE_WITH_TIMEOUT(webB().findChildren<QWebEnginePage*>().size(), 1, 5000);
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::killedRendererIsReloadedOnce_data() {
    // name is the browser's object name, as it appears in the log line about the dead process;
    // address is the page loaded there before the kill, one on each host.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("main browser") << u"WebB"_s << u"http://www.tarvo.test/hostile/elsewhere?b=1"_s;
    QTest::newRow("W2") << u"WebB2"_s << u"http://forum.gamehub.test/hostile/elsewhere?b=2"_s;
}

void TestHostile::killedRendererIsReloadedOnce() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    WebEngineBrowser* browser = name == u"WebB"_s ? &webB() : &m_e2e.w2->engine();
    // A window W2 took over from the main browser shares its page process; a page of another
    // site in the other browser gives each its own, so that only one dies here.
    WebEngineBrowser* other = browser == &webB() ? &m_e2e.w2->engine() : &webB();
    // The other browser is loaded first and the target browser second, each waiting up to 20
    // seconds for its load to complete.
    for (const auto& [b, a] :
         {std::pair{other, other == &webB() ? u"http://www.tarvo.test/hostile/elsewhere"_s
                                            : u"http://forum.gamehub.test/hostile/x"_s},
          std::pair{browser, address}}) {
        QSignalSpy loaded(b, &Browser::DocumentComplete);
        b->Navigate(a);
        QVERIFY(loaded.wait(20000));
    }
    const QString died = u"процесс страницы "_s + name + u" завершился"_s;
    const int linesBefore = logText().count(died);
    const int since = m_e2e.world.lastSeq();
    m_probe.start();
    // The renderer's pid is read from the engine and killed directly with SIGKILL, and the kill
    // must succeed.
    const qint64 pid = browser->page()->renderProcessPid();
    QVERIFY(pid > 0);
    // The spy is set up before the kill so the reload's completion is caught however soon it
    // comes.
    QSignalSpy reloaded(browser, &Browser::DocumentComplete);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    // Once, after two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, address).size(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 15000);
    QCOMPARE(logText().count(died), linesBefore + 1);

    // Dying again within the minute: logged, not reloaded.
    const qint64 pid2 = browser->page()->renderProcessPid();
    QVERIFY(pid2 > 0);
    QCOMPARE(::kill(pid_t(pid2), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(logText().count(died), linesBefore + 2, 10000);
    // Four seconds with the count still at 1 shows the second death brought no reload.
    QTest::qWait(4000);
    QCOMPARE(requestsTo(since, address).size(), 1);
    QVERIFY2(m_probe.longestGapMs() < 250, qPrintable(QString::number(m_probe.longestGapMs())));
}

void TestHostile::killedBackpackRendererShowsEmpty() {
    auto* webRuk = m_e2e.window->findChild<WebEngineBrowser*>(u"WebRuk"_s);
    QVERIFY(webRuk);
    // The backpack is opened once first, so that its first row has left its checking text before
    // the hidden browser is disturbed.
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel13"_s), Qt::LeftButton);
    auto* first = m_e2e.window->backpack().row(1);
    QTRY_VERIFY_WITH_TIMEOUT(first->text() != u"Проверка..."_s, 20000);
    // The backpack page never comes whole; its process dies while it is awaited.
    const int since = m_e2e.world.lastSeq();
    // WebRuk is sent to a page that never completes, and its renderer is killed only once the
    // request has arrived and a process exists.
    webRuk->Navigate(u"http://www.tarvo.test/hostile/drip"_s);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(since, u"/hostile/drip"_s).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(webRuk->page()->renderProcessPid() > 0, 10000);
    QTest::qWait(1500);
    QCOMPARE(::kill(pid_t(webRuk->page()->renderProcessPid()), SIGKILL), 0);
    // The first row must show the empty text and stay visible, not keep waiting for the page.
    QTRY_COMPARE_WITH_TIMEOUT(first->text(), u"Пусто.."_s, 10000);
    QVERIFY(first->isVisible());
    QVERIFY(logText().contains(u"процесс страницы WebRuk"_s));

    // The hidden browser takes its next request: "Обновить..." reads the backpack again.
    const int again = m_e2e.world.lastSeq();
    QSignalSpy loaded(webRuk, &Browser::DocumentComplete);
    QTest::mouseClick(m_e2e.window->findChild<QPushButton*>(u"XPButton49"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(again, u"main.pl?edit=1&"_s).size(), 1, 10000);
    // The load may finish before wait() starts, so an already filled spy also counts as loaded.
    QVERIFY(loaded.wait(15000) || !loaded.isEmpty());
    QVERIFY(webRuk->LocationURL().contains(u"main.pl?edit=1&"_s));
    QTRY_VERIFY_WITH_TIMEOUT(first->text() != u"Проверка..."_s, 10000);
}

ORVIX_ENGINE_TEST_MAIN(TestHostile)
#include "tst_e2e_hostile.moc"
