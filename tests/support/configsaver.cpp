// A process that only saves the configuration, for tests that end it from outside.
//   configsaver loop N      saves version N, N + 1, N + 2, ... until it is killed
//   configsaver big         saves one list of 100 KB; prints "saved" or "failed: ..."
#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/diagnosticlog.h"

#include "recordingalerts.h"
#include "saverversions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    RecordingAlerts alerts;
    orvix::DiagnosticLog log(alerts);
    orvix::ConfigList list;
    orvix::ConfigStore store(list, log, alerts);
    if (args.value(1) == QLatin1String("loop")) {
        std::fprintf(stdout, "ready\n");
        std::fflush(stdout);
        for (int v = args.value(2).toInt();; ++v) {
            list.setText(SaverVersionText(v));
            if (!store.SaveConfiguration().ok())
                return 2;
        }
    }
    if (args.value(1) == QLatin1String("big")) {
        list.setLine(orvix::layout::accountPasswordLine(1), QStringLiteral("секрет"));
        list.setLine(orvix::layout::friendLine(6), QString(100000, QLatin1Char('x')));
        const orvix::Status s = store.SaveConfiguration();
        std::fprintf(stdout, "%s\n",
                     s.ok() ? "saved" : qPrintable(QStringLiteral("failed: ") + s.message()));
        return 0;
    }
    std::fprintf(stderr, "usage: configsaver loop|big\n");
    return 64;
}
