// Prints the longest time the GUI thread was blocked while the program read each of the
// world's hostile pages, from the document's completion (when reading starts) until the
// result is shown, with the real engine and the program's own windows. Figures only; the
// end-to-end tests hold the same cases to a generous bound.
#include "actions/backpackpanel.h"
#include "app/form1.h"
#include "app/options.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "browser/webenginebrowser.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "stallprobe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

class QuietAlerts final : public Alerts {
public:
    void message(const QString&) override {}
    void warning(const QString&) override {}
};

int parserFailures(TForm1& window) {
    int n = 0;
    for (const QString& line : window.log().lines())
        n += line.endsWith(u" Ошибка - Главный парсер"_s) ? 1 : 0;
    return n;
}

// The stall from the document's completion until `done` holds (and a little after), or -1
// when it never does.
qint64 watch(Browser& browser, const QString& address, const std::function<bool()>& done,
             qint64* tookMs = nullptr) {
    StallProbe probe;
    QElapsedTimer took;
    QSignalSpy complete(&browser, &Browser::DocumentComplete);
    const auto started = QObject::connect(&browser, &Browser::DocumentComplete, &probe, [&] {
        probe.start();
        took.start();
    });
    browser.Navigate(address);
    const bool ok = QTest::qWaitFor([&] { return !complete.isEmpty() && done(); }, 120000);
    if (tookMs)
        *tookMs = took.isValid() ? took.elapsed() : 0;
    QTest::qWait(300);
    QObject::disconnect(started);
    return ok ? probe.longestGapMs() : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareEngineProcess();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    E2eFixture e2e;
    if (!e2e.startRun())
        return 1;
    e2e.buildWindows();
    TForm1& window = *e2e.window;
    W2Window& w2 = *e2e.w2;
    auto* webRuk = window.findChild<Browser*>(u"WebRuk"_s);
    BackpackPanel& panel = window.backpack();
    panel.show();

    struct Case {
        const char* name;
        bool w2;
        QString path;
        QString shown; // the backpack's first row, or in W2 a text the buffer then holds
    };
    const QString nested = u"hostile/nested?depth=4096&backpack=1&strays="_s;
    const Case cases[] = {
        {"backpack, 4,096 nested + 1M stray end tags (4 MB), read", false, nested + u"1000000"_s,
         u"Щит бездны"_s},
        {"backpack, 4,096 nested + 3M stray end tags (12 MB), refused", false,
         nested + u"3000000"_s, u"Пусто.."_s},
        {"backpack, 50 MB page, refused", false, u"hostile/big?mb=50&kind=backpack"_s,
         u"Пусто.."_s},
        {"W2, 4,096 nested + 1M stray end tags (4 MB), read", true, nested + u"1000000"_s,
         u"<TITLE>Бездна</TITLE>"_s},
        {"W2, 4,096 nested + 3M stray end tags (12 MB), refused", true, nested + u"3000000"_s,
         QString()},
        {"W2, 7 MB plain page, read", true, u"hostile/big?mb=7"_s,
         u"<TITLE>Большая страница</TITLE>"_s},
        {"W2, 7 MB character page, read and rewritten", true, u"hostile/big?mb=7&kind=character"_s,
         u"Сила удара:"_s},
        {"W2, 50 MB character page, refused", true, u"hostile/big?mb=50&kind=character"_s,
         QString()},
    };
    // The engine's own share: the same page in a window of W2's size that nobody reads,
    // watched as long as the reading took.
    WebEngineBrowser bare(QWebEngineProfile::defaultProfile(), WebEngineBrowser::Visibility::Shown);
    bare.view()->resize(w2.size()); // painted like W2's
    bare.view()->show();
    std::printf("GUI thread stall while a hostile page is read (goal: under 50 ms), "
                "%d rounds, worst and median; beside it the same page shown unread:\n",
                rounds);
    for (const Case& c : cases) {
        std::vector<qint64> gaps, engine;
        for (int r = 0; r < rounds; ++r) {
            // Off a page first, so every round loads afresh.
            Browser& browser = c.w2 ? w2.WebB2() : *webRuk;
            const QString address = u"http://www.tarvo.test/"_s + c.path + u"&round=%1"_s.arg(r);
            const int failures = parserFailures(window);
            const auto done = [&] {
                if (c.shown.isEmpty())
                    return parserFailures(window) > failures;
                if (!c.w2)
                    return panel.row(1)->text() == c.shown &&
                           (c.shown != u"Пусто.."_s || parserFailures(window) > failures);
                return w2.Memo1().text().contains(c.shown) &&
                       (!c.path.contains(u"character"_s) || w2.FollowAddress());
            };
            if (!c.w2)
                panel.row(1)->setText(u"Проверка..."_s);
            qint64 took = 0;
            gaps.push_back(watch(browser, address, done, &took));
            QElapsedTimer since;
            engine.push_back(watch(bare, address + u"&bare=1"_s, [&] {
                if (!since.isValid())
                    since.start();
                return since.elapsed() >= took;
            }));
        }
        std::sort(gaps.begin(), gaps.end());
        std::sort(engine.begin(), engine.end());
        std::printf("  %-58s %4lld ms %4lld ms  unread: %4lld ms %4lld ms\n", c.name,
                    static_cast<long long>(gaps.front() < 0 ? -1 : gaps.back()),
                    static_cast<long long>(gaps[gaps.size() / 2]),
                    static_cast<long long>(engine.back()),
                    static_cast<long long>(engine[engine.size() / 2]));
    }
    std::printf("  (-1: the page was never shown as expected)\n");
    return 0;
}
