/*
 * Starts the program. It prepares the process for the browser engine, sets up the application,
 * reads options from the command line and two environment variables, and applies an HTTP proxy
 * when a port is given. It then restricts local content in the shared web profile, builds the main
 * window and W2 on that profile, links them, and shows the entry page before running the event
 * loop.
 */
#include "app/form1.h"
#include "app/options.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "core/ownerfile.h"
#include "widgets/style.h"

#include <QApplication>
#include <QNetworkProxy>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    // Before the engine starts its processes, which inherit it.
    orvix::IgnoreFileSizeSignal();
    // The result is used only to report that the sandbox is off.
    const bool rootSandboxOff = orvix::PrepareEngineForRoot();
    // Qt requires this attribute before the QApplication exists when the web engine is used.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"orvix-dazu"_s);
    QApplication::setApplicationDisplayName(orvix::style::kWindowTitle.toString());
    // Closing every window does not end the event loop by itself.
    QApplication::setQuitOnLastWindowClosed(false);

    const orvix::Options options =
        orvix::Options::Parse(QApplication::arguments(), qEnvironmentVariable("ORVIX_PROXY"),
                              qEnvironmentVariable("ORVIX_HOSTS"));
    // Problems are reported, but the run goes on with whatever options were parsed.
    for (const QString& problem : options.problems)
        std::fprintf(stderr, "orvix-dazu: %s\n", qPrintable(problem));
    // A port of 0 means no proxy.
    if (options.proxyPort)
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyHost, options.proxyPort));

    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // Local pages may not read file URLs but may load remote ones.
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);

    orvix::TForm1 window(profile, options.hosts);
    orvix::W2Window w2(profile);
    window.setSecondWindow(&w2);
    const QString sandboxNote = u"Запуск от root: песочница браузера отключена"_s;
    if (rootSandboxOff) {
        std::fprintf(stderr, "orvix-dazu: running as root, the browser engine's sandbox is off\n");
        window.log().LogError(sandboxNote);
    }
    if (qEnvironmentVariableIsSet("ORVIX_REPORT_FIRST_LOAD")) {
        // For the start-up benchmark: one line when the first game page is in.
        auto* once = new QObject(&window);
        QObject::connect(&window.WebB(), &orvix::Browser::DocumentComplete, once, [once] {
            std::fprintf(stderr, "first-page-loaded\n");
            std::fflush(stderr);
            delete once;
        });
    }
    window.show();
    // The window is shown before the entry page loads into it.
    window.ShowEntryPage();
    return QApplication::exec();
}
