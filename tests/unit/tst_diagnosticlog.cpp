/*
 * Checks DiagnosticLog, which stamps each error line with a time from an injected clock and
 * locale, keeps every line in memory and writes them to BugsReport.txt in the current directory as
 * code-page bytes ending in CR LF. Each test first makes a fresh TempWorkDir, because the log
 * follows the working directory. It also builds a RecordingAlerts to catch the message box the log
 * raises when the file can't be written. The cases cover time formatting, catching up after a
 * failed write, the ten-thousand-line cap, removing the previous run's file, and not writing
 * through a link or fifo planted at the file's path.
 */
#include "core/cp1251.h"
#include "core/diagnosticlog.h"

#include "mounts.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <thread>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace orvix;

namespace {

// Alert text the tests expect once for each line that could not reach the file; it is compared
// whole, so a change to the message must be made here too.
const QString kBroken = QStringLiteral("BugRep-is сломан! ... падла!");

// Returns an empty array when the file can't be opened, so a missing log and an empty log compare
// the same.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDiagnosticLog : public QObject {
    Q_OBJECT
private slots:
    void longTimeFormatHasNoZone_data();
    void longTimeFormatHasNoZone();
    void writesEveryLineInCodePageWithCrLf();
    void unwritableFileShowsTheBoxAndKeepsLines();
    void followsTheCurrentDirectory();
    void removesThePreviousRunsFile();
    void appendsEachLineAndStopsAfterTenThousand();
    void lineMissedOnAReadOnlyDiskComesLater();
    void writesNothingThroughWhatStandsThere_data();
    void writesNothingThroughWhatStandsThere();
};

// Only the en_US row uses a 12-hour clock; no row's expected text carries a zone name, which the
// format from longTimeFormat must leave out.
void TestDiagnosticLog::longTimeFormatHasNoZone_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text"); // for 14:03:27
    QTest::newRow("C") << QLocale::c() << QStringLiteral("14:03:27");
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia)
                           << QStringLiteral("14:03:27");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << QStringLiteral("14:03:27");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringLiteral("2:03:27 PM");
}

void TestDiagnosticLog::longTimeFormatHasNoZone() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // Formats a fixed 14:03:27 with the locale and the format under test, so any zone or extra
    // field makes the comparison fail.
    QCOMPARE(locale.toString(QTime(14, 3, 27), DiagnosticLog::longTimeFormat(locale)), text);
}

void TestDiagnosticLog::writesEveryLineInCodePageWithCrLf() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    // The lambda pins the clock, so every line gets the same stamp and the expected file bytes can
    // be written out literally.
    DiagnosticLog log(
        alerts, [] { return QTime(14, 3, 27); }, QLocale::c());
    log.LogError(QStringLiteral("Ошибка - Главный парсер"));
    log.LogError(QStringLiteral("I/O - config.ex"));
    QCOMPARE(log.lines(), (QStringList{QStringLiteral("14:03:27 Ошибка - Главный парсер"),
                                       QStringLiteral("14:03:27 I/O - config.ex")}));
    // The file holds the Cyrillic text as single-byte code-page characters while lines() keeps the
    // Unicode text, and each line ends in CR LF.
    QCOMPARE(readFile(dir.file(QStringLiteral("BugsReport.txt"))),
             QByteArray("14:03:27 \xCE\xF8\xE8\xE1\xEA\xE0 - \xC3\xEB\xE0\xE2\xED\xFB\xE9 "
                        "\xEF\xE0\xF0\xF1\xE5\xF0\r\n14:03:27 I/O - config.ex\r\n"));
    QVERIFY(alerts.messages.isEmpty());
}

void TestDiagnosticLog::unwritableFileShowsTheBoxAndKeepsLines() {
    TempWorkDir dir;
    // A directory with the log's name makes the file impossible to open without needing special
    // permissions.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("BugsReport.txt")));
    RecordingAlerts alerts;
    DiagnosticLog log(
        alerts, [] { return QTime(9, 0, 1); }, QLocale::c());
    log.LogError(QStringLiteral("one"));
    log.LogError(QStringLiteral("two"));
    // One alert per failed write, not one per run: both lines raise it.
    QCOMPARE(alerts.messages, (QStringList{kBroken, kBroken}));
    QCOMPARE(log.lines().size(), 2);

    // Once the file can be written, it catches up with every line of the run.
    QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("BugsReport.txt")));
    log.LogError(QStringLiteral("three"));
    // The count stays at two, so a successful write raises no further alert.
    QCOMPARE(alerts.messages.size(), 2);
    QCOMPARE(readFile(dir.file(QStringLiteral("BugsReport.txt"))),
             QByteArray("09:00:01 one\r\n09:00:01 two\r\n09:00:01 three\r\n"));
}

void TestDiagnosticLog::followsTheCurrentDirectory() {
    TempWorkDir first;
    RecordingAlerts alerts;
    DiagnosticLog log(
        alerts, [] { return QTime(1, 2, 3); }, QLocale::c());
    log.LogError(QStringLiteral("here"));
    QVERIFY(QFile::exists(first.file(QStringLiteral("BugsReport.txt"))));
    {
        // Creating the second TempWorkDir changes the current directory, so the next write makes a
        // new file there that also holds the line written before the move.
        TempWorkDir second;
        log.LogError(QStringLiteral("there"));
        QCOMPARE(readFile(second.file(QStringLiteral("BugsReport.txt"))),
                 QByteArray("01:02:03 here\r\n01:02:03 there\r\n"));
    }
}

void TestDiagnosticLog::removesThePreviousRunsFile() {
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("BugsReport.txt"));
    QVERIFY(DiagnosticLog::RemoveOldFile()); // none there is no error
    QFile(path).open(QIODevice::WriteOnly);
    QVERIFY(QFile::exists(path));
    QVERIFY(DiagnosticLog::RemoveOldFile());
    QVERIFY(!QFile::exists(path));
    // A directory at the file's path can't be removed as a file, so RemoveOldFile reports false.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("BugsReport.txt")));
    QVERIFY(!DiagnosticLog::RemoveOldFile());
}

void TestDiagnosticLog::appendsEachLineAndStopsAfterTenThousand() {
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("BugsReport.txt"));
    RecordingAlerts alerts;
    DiagnosticLog log(
        alerts, [] { return QTime(9, 0, 1); }, QLocale::c());
    log.LogError(QStringLiteral("one"));
    // A mark put into the written line stays there: the next line is added, the file is not
    // written again from the start.
    {
        // Turns "09:00:01 one" into "19:00:01 one"; that edited line must still be there after the
        // next write.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(0));
        QCOMPARE(f.write("19", 2), 2);
    }
    log.LogError(QStringLiteral("two"));
    QCOMPARE(readFile(path), QByteArray("19:00:01 one\r\n09:00:01 two\r\n"));

    for (int i = 3; i <= 10005; ++i)
        log.LogError(QStringLiteral("line %1").arg(i));
    const QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.size(), 10002); // 10,001 lines and the empty rest after the last CR LF
    QCOMPARE(lines.at(9999), QByteArray("09:00:01 line 10000\r"));
    QCOMPARE(lines.at(10000), QByteArray("09:00:01 ") +
                                  cp1251::encode(QStringLiteral(
                                      "Больше 10000 строк: дальнейшие строки не пишутся")) +
                                  "\r");
    // The in-memory list stops at the same 10,001 entries, ending with the same notice.
    QCOMPARE(log.lines().size(), 10001);
    QCOMPARE(log.lines().last(),
             QStringLiteral("09:00:01 Больше 10000 строк: дальнейшие строки не пишутся"));
    // A write after the cap changes neither the file nor the alerts.
    log.LogError(QStringLiteral("still dropped"));
    QCOMPARE(readFile(path).split('\n').size(), 10002);
    QVERIFY(alerts.messages.isEmpty());
}

void TestDiagnosticLog::lineMissedOnAReadOnlyDiskComesLater() {
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("BugsReport.txt"));
    RecordingAlerts alerts;
    DiagnosticLog log(
        alerts, [] { return QTime(9, 0, 1); }, QLocale::c());
    log.LogError(QStringLiteral("one"));
    {
        // The test relies on the folder being writable again once this block ends, since line
        // three must reach the file afterwards.
        TestMount readOnly = TestMount::readOnly(dir.path());
        if (!readOnly.ok())
            QSKIP("needs root to mount the folder read-only");
        log.LogError(QStringLiteral("two"));
        // Only the write made while the folder is read-only raises the alert; line two is held and
        // reaches the file together with line three.
        QCOMPARE(alerts.messages, QStringList{kBroken});
    }
    log.LogError(QStringLiteral("three"));
    QCOMPARE(readFile(path), QByteArray("09:00:01 one\r\n09:00:01 two\r\n09:00:01 three\r\n"));
}

void TestDiagnosticLog::writesNothingThroughWhatStandsThere_data() {
    // false plants a symbolic link to other.txt at the log's path, true plants a named pipe there.
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a link to another file") << false;
    QTest::newRow("a fifo nobody reads") << true;
}

void TestDiagnosticLog::writesNothingThroughWhatStandsThere() {
#if !defined(Q_OS_UNIX)
    QSKIP("needs symbolic links and fifos");
#else
    QFETCH(bool, fifo);
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("BugsReport.txt"));
    const QByteArray name = QFile::encodeName(path);
    const QString other = dir.file(QStringLiteral("other.txt"));
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not the log\n");
    }
    RecordingAlerts alerts;
    DiagnosticLog log(
        alerts, [] { return QTime(9, 0, 1); }, QLocale::c());
    log.LogError(QStringLiteral("one"));
    // Planted after the run's first line, while the program runs.
    QVERIFY(QFile::remove(path));
    // The log's path stops being a regular file between two writes, so the second write meets the
    // planted entry.
    if (fifo)
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else
        QVERIFY(QFile::link(other, path));

    // A writer blocked on the fifo is let go after a while, so the test ends either way.
    std::thread unblock;
    // After three seconds the helper opens the fifo for reading, which releases a writer stuck
    // opening it; the 2000 ms limit below is shorter, so a log that blocked still fails the test
    // instead of hanging it.
    if (fifo)
        unblock = std::thread([name] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ::close(fd);
            }
        });
    QElapsedTimer clock;
    clock.start();
    log.LogError(QStringLiteral("two"));
    const qint64 took = clock.elapsed();
    if (unblock.joinable())
        unblock.join();

    // The write must return in under two seconds, well before the helper's three-second delay.
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("the log waited %1 ms").arg(took)));
    // other.txt must be untouched, lstat must see a regular file rather than the link or fifo, and
    // that file must hold both lines: the log replaced the planted entry instead of writing
    // through it.
    QCOMPARE(readFile(other), QByteArray("not the log\n"));
    struct stat st {};
    QCOMPARE(::lstat(name.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(readFile(path), QByteArray("09:00:01 one\r\n09:00:01 two\r\n"));
    QVERIFY(alerts.messages.isEmpty());
#endif
}

QTEST_GUILESS_MAIN(TestDiagnosticLog)
#include "tst_diagnosticlog.moc"
