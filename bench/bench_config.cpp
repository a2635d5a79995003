// Prints how long one load and one save of the configuration take, for the real 68-line layout
// and for a 1 MB list. Figures only; nothing here passes or fails.
#include "core/alerts.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/diagnosticlog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvix;

namespace {

class QuietAlerts final : public Alerts {
public:
    void message(const QString&) override {}
    void warning(const QString& text) override {
        std::fprintf(stderr, "warning: %s\n", qPrintable(text));
    }
};

// Sorts the caller's vector in place and turns the middle value from nanoseconds into
// milliseconds.
double medianMs(std::vector<qint64>& ns) {
    std::sort(ns.begin(), ns.end());
    return double(ns[ns.size() / 2]) / 1e6;
}

void measure(const char* name, const QString& text, int rounds) {
    QuietAlerts alerts;
    DiagnosticLog log(alerts);
    ConfigList list;
    list.setText(text);
    ConfigStore store(list, log, alerts);
    store.setEventPump({});
    std::vector<qint64> save, load;
    // Each round saves and then loads, so every load reads the file that the same round's save
    // just wrote.
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (!store.SaveConfiguration().ok())
            std::fprintf(stderr, "save failed\n");
        save.push_back(t.nsecsElapsed());
        t.restart();
        store.LoadConfiguration();
        load.push_back(t.nsecsElapsed());
    }
    // The reference: the same file read and written atomically as it is, with no coding.
    QFile saved(QStringLiteral("config.ex"));
    // config.ex is read by relative path, in the temporary directory main moved into. If it cannot
    // be opened, bytes stays empty and the reference times an empty file.
    const QByteArray bytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    saved.close();
    std::vector<qint64> plainRead, plainWrite;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // QSaveFile writes to a temporary file and commit moves it into place, so the reference
        // pays for an atomic save too.
        QSaveFile out(QStringLiteral("plain.ex"));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            std::fprintf(stderr, "plain write failed\n");
        plainWrite.push_back(t.nsecsElapsed());
        t.restart();
        QFile in(QStringLiteral("plain.ex"));
        if (!in.open(QIODevice::ReadOnly) || in.readAll().size() != bytes.size())
            std::fprintf(stderr, "plain read failed\n");
        plainRead.push_back(t.nsecsElapsed());
    }
    std::printf("%-22s %9lld bytes  load %8.3f ms  save %8.3f ms  (median of %d)\n", name,
                static_cast<long long>(text.size()), medianMs(load), medianMs(save), rounds);
    std::printf("%-22s %9lld bytes  read %8.3f ms  write %7.3f ms  (the file as it is, "
                "atomically)\n",
                "  reference", static_cast<long long>(bytes.size()), medianMs(plainRead),
                medianMs(plainWrite));
}

} // namespace

int main() {
    QTemporaryDir dir;
    // Exit code 1 when there is no temporary directory to work in, since config.ex is read by
    // relative path.
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;

    // 68 lines, all empty at first. Indexes 0 to 9 get five name and password pairs (i = 0, 2, 4,
    // 6, 8), 15 to 44 thirty friends, 48 to 57 ten phrases, and 62 to 67 short values; the rest
    // stay empty.
    QStringList layout(68);
    for (int i = 0; i < 10; i += 2) {
        layout[i] = QStringLiteral("Персонаж%1").arg(i);
        layout[i + 1] = QStringLiteral("пароль%1").arg(i);
    }
    for (int s = 15; s <= 44; ++s)
        layout[s] = QStringLiteral("Друг номер %1").arg(s);
    for (int k = 48; k <= 57; ++k)
        layout[k] = QStringLiteral("Привет всем, фраза %1!").arg(k);
    layout[62] = layout[63] = layout[64] = layout[66] = QStringLiteral("ok");
    layout[65] = QStringLiteral("5");
    layout[67] = QStringLiteral("2");
    measure("68-line configuration", layout.join(QStringLiteral("\r\n")), 201);

    QString big;
    const QString row = QStringLiteral("Строка списка с текстом, abc 0123456789");
    // Each row is 39 characters plus CRLF, 41 in all. 25,575 rows give 1,048,575, one short of
    // 1,048,576, so the loop stops at 25,576 rows and 1,048,616 characters.
    while (big.size() < 1024 * 1024)
        big += row + QStringLiteral("\r\n");
    measure("1 MB list", big, 21);
    return 0;
}
