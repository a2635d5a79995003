// Prints the time to capture a 500 KB page in the old text form (snapshot in the page, decode,
// serialise) beside the engine's own outerHTML round trip on the same page. Figures only.
#include "app/options.h"
#include "browser/webenginebrowser.h"
#include "core/alerts.h"
#include "core/diagnosticlog.h"
#include "core/domtree.h"
#include "core/pagetext.h"
#include "session/pagecapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvix;

namespace {

// Drops every message and warning so nothing interleaves with the figures; whether anything was
// logged still shows in main's exit status.
class QuietAlerts final : public Alerts {
public:
    void message(const QString&) override {}
    void warning(const QString&) override {}
};

// A game-like page: nested tables, links with queries, comments, Cyrillic text.
QByteArray bigPage(qsizetype bytes) {
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>Инвентарь</title></head>\n"
                      "<body bgcolor=\"#EEEEEE\">\n<table width=\"100%\" border=0>\n";
    // Rows are appended until the byte size reaches the target, so the page overshoots 500 KB by
    // less than one row plus the closing tags. The number k keeps every row distinct.
    for (int k = 0; html.size() < bytes; ++k)
        html += QStringLiteral("<tr><!--Шапка-->\n  <td width=80 valign=TOP nowrap><a "
                               "href=\"main.pl?set=item%1&n=%1&tmp=1\">надеть</a>\n  <td><a "
                               "href=\"/encicl/object/item%1.html\" target=\"_blank\">Вещь "
                               "№%1</a> (масса: 3)<br>\n   <font color=\"#555555\">Слот: "
                               "Шапка &amp; кольцо</font><br>\n")
                    .arg(k)
                    .toUtf8();
    return html + "</table>\n</body></html>\n";
}

// Sorts the caller's vector in place; with 51 runs it returns the 26th smallest.
double median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareEngineForRoot();
    // Qt requires this attribute to be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("page.html")));
    const QByteArray html = bigPage(500 * 1024);
    // Exit code 2 when the page file cannot be written in full.
    if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size())
        return 2;
    f.close();

    WebEngineBrowser browser(QWebEngineProfile::defaultProfile(),
                             WebEngineBrowser::Visibility::Hidden);
    {
        // Blocks until the one local file has loaded; every round then reads that same loaded
        // document.
        QEventLoop wait;
        QObject::connect(&browser, &Browser::DocumentComplete, &wait, &QEventLoop::quit);
        browser.Navigate(QString::fromLatin1(QUrl::fromLocalFile(f.fileName()).toEncoded()));
        wait.exec();
    }
    QuietAlerts alerts;
    DiagnosticLog log(alerts);
    PageBuffer buffer;
    std::vector<double> outer, capture;
    qsizetype outerSize = 0, captureSize = 0;
    QString outerHtml;
    std::vector<double> parse, write;
    const int rounds = 51;
    for (int i = 0; i < rounds; ++i) {
        QEventLoop wait;
        QElapsedTimer t;
        t.start();
        // The local loop waits for the callback, so the time covers the whole round trip into the
        // engine and back, not only the call.
        browser.page()->runJavaScript(QStringLiteral("document.documentElement.outerHTML"),
                                      QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                                          outerHtml = v.toString();
                                          outerSize = outerHtml.size();
                                          wait.quit();
                                      });
        wait.exec();
        outer.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        // Measured the same way, from the call until the captured text is handed back and the loop
        // quits.
        CapturePageHtml(browser, buffer, log, [&](const QString& text) {
            captureSize = text.size();
            wait.quit();
        });
        wait.exec();
        capture.push_back(double(t.nsecsElapsed()) / 1e6);

        // The program's own share of it, without the engine.
        t.restart();
        // Re-reads this round's outerHTML in process, so the parse and the writing of the old form
        // are timed without any engine work.
        const auto tree = ParseSerializedHtml(QStringLiteral("HTML"), outerHtml);
        parse.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const auto text = CapturedPageText(*tree);
        write.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // median sorts outer and capture in place; they are not used again after this.
    const double o = median(outer), c = median(capture);
    std::printf("page capture, %lld KB source, median of %d runs:\n",
                static_cast<long long>(html.size() / 1024), rounds);
    std::printf("  engine outerHTML round trip: %7.2f ms (%lld characters)\n", o,
                static_cast<long long>(outerSize));
    std::printf("  old-form capture:            %7.2f ms (%lld characters)\n", c,
                static_cast<long long>(captureSize));
    std::printf(
        "    of which reading the serialisation: %6.2f ms, writing the old form: %6.2f ms\n",
        median(parse), median(write));
    // The ratio is only printed against the goal; nothing fails on it.
    std::printf("  ratio: %.2fx (goal: at most 1.50x)\n", c / o);
    // Exit code 1 when the capture logged anything.
    return log.lines().isEmpty() ? 0 : 1;
}
