// Prints the archive's figures on a fresh orvix.db: one battle written, a search by a name at
// 1,000 and 10,000 battles, and one friends check of 30 names written (median and worst, ms).
// Figures only; nothing here passes or fails.
#include "core/alerts.h"
#include "core/archivestore.h"
#include "core/diagnosticlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Echoes every message and warning to stderr, so anything the store or the log reports during the
// run shows up beside the figures.
class PrintingAlerts final : public Alerts {
public:
    void message(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void warning(const QString& text) override {
        std::fprintf(stderr, "warning: %s\n", qPrintable(text));
    }
};

// Each battle holds 10 names drawn from these 5,000, so a given name sits in roughly 10 of every
// 5,000 battles; the "found per search" line shows what the store actually returns.
constexpr int kNames = 5000;     // characters the battles are drawn from
constexpr int kPerTeam = 5;      // members of each team
constexpr int kPageChars = 8000; // a log page's text

// The same index always gives the same name, so the friends check below (indexes 0 to 29) uses
// names that also occur among battle members.
QString nameOf(int i) {
    return u"Боец_%1"_s.arg(i);
}

struct Timings {
    std::vector<double> ms;
    // Sorts in place, then takes the element at size/2 as the median (with 1,000 runs, the 501st
    // smallest) and the last element as the worst.
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-40s median %7.3f ms  worst %7.3f ms  (%zu runs)\n", what, ms[ms.size() / 2],
                    ms.back(), ms.size());
    }
};

// The server cycles through city1 to city4 by n % 4, the key 100000+n is distinct for each n, and
// ownSide cycles 0, 1, 2. Sides are numbered 1 and 2 with five members each, and names are random,
// so one battle can repeat a name.
ArchivedBattle makeBattle(int n) {
    ArchivedBattle b;
    b.server = u"city%1"_s.arg(n % 4 + 1);
    b.key = QString::number(100000 + n);
    b.pageText = QString(kPageChars, QChar(u'ж'));
    b.ownSide = n % 3;
    auto* rng = QRandomGenerator::global();
    for (int side = 1; side <= 2; ++side)
        for (int i = 0; i < kPerTeam; ++i)
            b.members.append({nameOf(int(rng->bounded(kNames))), int(rng->bounded(22)), side});
    return b;
}

// Count of battles already written, shared by both addBattles calls so the second continues at key
// 101000 instead of rewriting the first 1,000.
int g_battles = 0;

// Each battle is stamped start plus its index in seconds, so battles are one second apart and in
// order. Only recordBattle is timed, not makeBattle; with a null t nothing is timed.
void addBattles(ArchiveStore& store, int upTo, Timings* t) {
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (; g_battles < upTo; ++g_battles) {
        const ArchivedBattle b = makeBattle(g_battles);
        QElapsedTimer timer;
        timer.start();
        store.recordBattle(b, start.addSecs(g_battles));
        if (t)
            t->ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}

// 200 searches by random names; found sums the result sizes, and it is printed divided by 200 as
// the average per search.
void search(ArchiveStore& store, const char* what) {
    Timings t;
    qsizetype found = 0;
    for (int i = 0; i < 200; ++i) {
        const QString name = nameOf(int(QRandomGenerator::global()->bounded(kNames)));
        QElapsedTimer timer;
        timer.start();
        found += store.searchBattles(name).size();
        t.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    t.print(what);
    std::printf("%-40s %.1f battles found per search\n", "", double(found) / 200);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Files the code creates by relative path land in the temporary directory and are removed with
    // it.
    QDir::setCurrent(dir.path());
    PrintingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    if (!store.open(dir.path())) {
        std::fprintf(stderr, "orvix.db could not be opened\n");
        return 1;
    }
    std::printf("each battle: %d members, %d characters of page text\n", 2 * kPerTeam, kPageChars);

    Timings insert;
    addBattles(store, 1000, &insert);
    insert.print("insert of one battle (first 1,000)");
    search(store, "search by name at 1,000 battles");
    // Fills from 1,000 up to 10,000 battles untimed, only so the second search runs on the larger
    // archive.
    addBattles(store, 10000, nullptr);
    search(store, "search by name at 10,000 battles");

    Timings check;
    QList<std::pair<QString, bool>> friends;
    for (int i = 0; i < 30; ++i)
        friends.append({nameOf(i), false});
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 30; ++i)
            friends[i].second = (round + i) % 3 == 0;
        QElapsedTimer timer;
        timer.start();
        // Checks are stamped 60 seconds apart.
        store.recordFriendsCheck(friends, start.addSecs(60 * round));
        check.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    check.print("history write of one check, 30 friends");
    // Exits with 1 when the diagnostic log collected any line, so a run that logged problems is
    // marked even though its figures were printed.
    return log.lines().isEmpty() ? 0 : 1;
}
