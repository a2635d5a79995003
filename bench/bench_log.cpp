// Prints how long the diagnostic log takes per line as the run's log grows to its 10,000 lines:
// the first and the last thousand should cost the same. Figures only.
#include "core/alerts.h"
#include "core/diagnosticlog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvix;

namespace {

class CountingAlerts final : public Alerts {
public:
    void message(const QString&) override { ++boxes; }
    void warning(const QString&) override { ++boxes; }
    int boxes = 0;
};

} // namespace

int main() {
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    CountingAlerts alerts;
    DiagnosticLog log(alerts);
    const QString message = QStringLiteral("Ошибка - Главный парсер");
    QElapsedTimer total;
    total.start();
    for (int thousand = 1; thousand <= DiagnosticLog::kMaxLines / 1000; ++thousand) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i)
            log.LogError(message);
        if (thousand == 1 || thousand == 5 || thousand == DiagnosticLog::kMaxLines / 1000)
            std::printf("lines %5d-%5d: %8.3f ms per 1000 lines\n", (thousand - 1) * 1000 + 1,
                        thousand * 1000, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("10000 lines: %.1f ms in all; file %lld bytes; %d boxes\n",
                double(total.nsecsElapsed()) / 1e6,
                static_cast<long long>(QFileInfo(DiagnosticLog::fileName()).size()), alerts.boxes);
    return 0;
}
