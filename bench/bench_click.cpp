// Prints the time from a click on a mini-map room to the moment its last request has been
// handed to the engine, beside the engine's floor: one bare script job handed to the same page.
// Runs the program's main window against the local world. Figures only.
#include "app/form1.h"
#include "app/options.h"
#include "browser/webenginebrowser.h"
#include "session/accounts.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QApplication>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareEngineProcess();
    QApplication app(argc, argv);
    E2eFixture e2e;
    if (!e2e.startRun())
        return 1;
    e2e.buildWindows({.secondWindow = false});
    TForm1& window = *e2e.window;
    {
        e2e.logIn(u"Вася"_s, u"vasya"_s);
        QTest::qWait(1500);
    }
    auto* map = window.findChild<QWidget*>(u"PanelMap"_s);
    auto* label = window.findChild<QWidget*>(u"XPLabel2"_s);
    auto* engine = dynamic_cast<WebEngineBrowser*>(&window.WebB());
    if (!map || !label || !engine)
        return 2;
    // Two rooms that keep the map open, so each round is one click.
    const QStringList rooms = {u"XPButton6"_s, u"XPButton7"_s};
    // A button of the same window that does nothing: what the click itself costs.
    QPushButton idle(u"idle"_s, map);
    idle.setGeometry(0, 0, 40, 17);
    idle.show();
    std::vector<double> click, floor, bare;
    const int rounds = 41;
    for (int i = 0; i < rounds; ++i) {
        if (map->isHidden())
            QTest::mouseClick(label, Qt::LeftButton);
        // Both clicks start from a quiet event queue, so neither pays for the other's repaints.
        QTest::qWait(50);
        QElapsedTimer idleClick;
        idleClick.start();
        QTest::mouseClick(&idle, Qt::LeftButton);
        bare.push_back(double(idleClick.nsecsElapsed()) / 1e6);
        auto* room = map->findChild<QPushButton*>(rooms[i % 2]);
        QTest::qWait(50);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(room, Qt::LeftButton); // returns once every request is handed over
        click.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        engine->page()->runJavaScript(u"0"_s, QWebEngineScript::ApplicationWorld);
        floor.push_back(double(t.nsecsElapsed()) / 1e6);
        bool done = false;
        engine->WhenFrameLoadsDone([&] { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 20000))
            std::fprintf(stderr, "round %d: the game did not answer in time\n", i);
    }
    std::printf("mini-map click to its last request handed to the engine, median of %d:\n", rounds);
    std::printf("  click (two posts and the chat refresh): %7.3f ms\n", median(click));
    std::printf("  a click that does nothing:              %7.3f ms\n", median(bare));
    std::printf("  engine floor (one bare script job):     %7.3f ms\n", median(floor));
    return 0;
}
