// Prints, for each hostile page or server of the world, the longest time the GUI thread went
// without running its timer while the program dealt with it (goal: under 50 ms), and how long
// the case took. Runs the program's windows against the local world. Figures only.
#include "app/form1.h"
#include "app/options.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/webenginebrowser.h"
#include "session/accounts.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "stallprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <csignal>
#include <cstdio>
#include <functional>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Polls done every 20 ms while qWait runs the event loop, for up to timeoutMs. done is tested once
// more after the loop, so a condition that turned true during the last wait still counts.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

// Counts the world's log entries from sequence since on whose target contains part; the cases use
// it to see that a request arrived.
int requestsTo(WorldProcess& world, int since, const QString& part) {
    int n = 0;
    for (const auto& e : world.log(since))
        n += e.toObject().value(u"target"_s).toString().contains(part) ? 1 : 0;
    return n;
}

// stdout is flushed after every line, so the figures of earlier cases are already out if a later
// case hangs.
void report(const char* name, StallProbe& probe, const QElapsedTimer& took, bool ok) {
    std::printf("%-34s longest GUI gap %4lld ms   took %6lld ms%s\n", name,
                static_cast<long long>(probe.longestGapMs()),
                static_cast<long long>(took.elapsed()), ok ? "" : "   (did not finish)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareEngineProcess();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    E2eFixture e2e;
    if (!e2e.startRun())
        return 1;
    e2e.buildWindows();
    WorldProcess& world = e2e.world;
    TForm1& window = *e2e.window;
    W2Window& w2 = *e2e.w2;
    RecordingAlerts& alerts = e2e.alerts;
    // static_cast: WebB is taken to be the engine browser here, for page() and renderProcessPid
    // below.
    auto& webB = static_cast<WebEngineBrowser&>(window.WebB());
    StallProbe probe;
    QElapsedTimer took;

    // Each account logs in and opens the battle chat. The case ends when the first message alert
    // arrives, or after 30 s.
    for (const char* who : {"hostile-drip", "hostile-huge"}) {
        e2e.logIn(QString::fromLatin1(who), u"x"_s);
        // Cleared first, so only a message raised by this case ends the wait.
        alerts.messages.clear();
        probe.start();
        took.start();
        window.battleChat().ToggleBattleChat();
        const bool ok = waitFor([&] { return !alerts.messages.isEmpty(); }, 30000);
        report(qstrcmp(who, "hostile-drip") == 0 ? "HTTP: one byte a second"
                                                 : "HTTP: 300 MB answer",
               probe, took, ok);
    }

    {
        // The player clicks OK on the first box and silences the page on the second.
        QTimer driver;
        driver.setInterval(30);
        // Every 30 ms, the active modal dialog is answered once. The "answered" property stops the
        // same box from being handled twice; the silence box is ticked when present, then the
        // dialog is accepted.
        QObject::connect(&driver, &QTimer::timeout, [] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            if (auto* silence = box->findChild<QCheckBox*>(u"SilenceDialogs"_s))
                silence->setChecked(true);
            box->accept();
        });
        driver.start();
        // Only requests logged after this sequence number count for this case.
        const int since = world.lastSeq();
        probe.start();
        took.start();
        w2.WebB2().Navigate(u"http://www.tarvo.test/hostile/alerts"_s);
        // Done once the page has reported back to /hostile/report.
        const bool ok =
            waitFor([&] { return requestsTo(world, since, u"/hostile/report"_s) > 0; }, 30000);
        report("alert() loop in W2", probe, took, ok);
    }

    {
        const int since = world.lastSeq();
        probe.start();
        took.start();
        w2.WebB2().Navigate(u"http://www.tarvo.test/hostile/windows"_s);
        bool ok =
            waitFor([&] { return requestsTo(world, since, u"/hostile/report"_s) > 0; }, 60000);
        // The spy is made after the flood, then the window must finish loading another page within
        // 20 s, or ok turns false.
        QSignalSpy left(&w2.WebB2(), &Browser::DocumentComplete);
        w2.WebB2().Navigate(u"http://www.tarvo.test/hostile/elsewhere"_s);
        ok = ok && left.wait(20000);
        report("window.open loop (1000) in W2", probe, took, ok);
    }

    {
        // The demo account loads the frameset, then waits up to 20 s for it and 1 s more to settle
        // before the clock starts.
        e2e.logIn(u"demo"_s, u"demo"_s);
        QSignalSpy loaded(&webB, &Browser::DocumentComplete);
        webB.Navigate(u"http://www.tarvo.test/hostile/frameset"_s);
        loaded.wait(20000);
        QTest::qWait(1000);
        const int since = world.lastSeq();
        probe.start();
        took.start();
        // The clicks run in this order. The case counts as finished when a request containing
        // setdown=w9 reaches the world, within 40 s.
        QTest::mouseClick(window.findChild<QLabel*>(u"XPLabel1"_s), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QLabel*>(u"XPLabel2"_s), Qt::LeftButton);
        QTest::mouseClick(
            window.findChild<QWidget*>(u"PanelMap"_s)->findChild<QPushButton*>(u"XPButton6"_s),
            Qt::LeftButton);
        QTest::mouseClick(window.findChild<QLabel*>(u"XPLabel5"_s), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QPushButton*>(u"XPButton25"_s), Qt::LeftButton);
        const bool ok =
            waitFor([&] { return requestsTo(world, since, u"setdown=w9"_s) > 0; }, 40000);
        report("frame main on another host", probe, took, ok);
    }

    {
        const int since = world.lastSeq();
        const QString address = webB.LocationURL();
        probe.start();
        took.start();
        const qint64 pid = webB.page()->renderProcessPid();
        // SIGKILL goes to the render process directly. ok needs the kill to succeed and a request
        // to the page's old address to arrive afterwards, which shows the page was loaded again.
        const bool killed = pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
        const bool ok =
            killed && waitFor([&] { return requestsTo(world, since, address) > 0; }, 20000);
        report("renderer killed, reloaded", probe, took, ok);
    }
    // Always exits 0; the cases only report and do not pass or fail.
    return 0;
}
