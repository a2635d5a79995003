/*
 * Tests ConfigStore, which saves a ConfigList to config.ex and loads it back. The tests cover the
 * exact file bytes, random and damaged input, full disks, size limits, killed processes, nested
 * calls and other users' access. Each test works in a fresh TempWorkDir and builds separate Store
 * bundles, so a saver and a loader share nothing but the files on disk. A save goes through
 * config.temp, which must never outlive the call; a load also works from a plain copy there.
 * RecordingAlerts and the diagnostic log let each test count the warnings raised. Several tests
 * run only on Unix or Linux, or as root, and skip otherwise.
 */
#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "core/ownerfile.h"

#include "mounts.h"
#include "recordingalerts.h"
#include "saverversions.h"
#include "tempworkdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <thread>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace orvix;

namespace {

// One program's worth of configuration plumbing.
struct Store {
    // Members are built in declaration order, so the alerts exist before the log receives them,
    // and the list and log exist before the store takes all three.
    RecordingAlerts alerts;
    DiagnosticLog log{alerts};
    ConfigList list;
    ConfigStore store{list, log, alerts};
};

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// alike.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check here records the failure and returns from this helper only; the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A list text in the code page's repertoire: Cyrillic, empty lines, long lines.
QString randomListText(QRandomGenerator& rng) {
    // Every character here is in code page 1251, tab and quote marks included, so a save and a
    // load must bring each back unchanged.
    static const QString alphabet = QStringLiteral("abcXYZ019 =+/&%#\"'<>АБВЯабвяЁё№€—«»\t");
    QStringList lines;
    // 0 to 139 lines, so both an empty text and one longer than the 68-line layout can occur.
    const int count = rng.bounded(0, 140);
    for (int i = 0; i < count; ++i) {
        const int kind = rng.bounded(10);
        // One line in ten is empty, one in ten is 4000 to 8999 characters, past the 4096 a read
        // returns, and the rest are 1 to 79 characters.
        const int len = kind == 0 ? 0 : kind == 1 ? rng.bounded(4000, 9000) : rng.bounded(1, 80);
        QString line;
        for (int k = 0; k < len; ++k)
            line += alphabet[rng.bounded(int(alphabet.size()))];
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

class TestConfigStore : public QObject {
    Q_OBJECT
private slots:
    void savesTheListInTheFileFormat_data();
    void savesTheListInTheFileFormat();
    void roundTripsRandomLists();
    void firstRunWarnsOnceAndKeepsTheLayout();
    void hostileFilesLoadToADefinedList_data();
    void hostileFilesLoadToADefinedList();
    void randomAndHugeFilesLoadWithoutHarm();
    void failedLoadKeepsTheList();
    void fifoAsConfigFailsTheLoadAtOnce();
    void unreadFileIsKeptBeforeTheNextSave();
    void tempFileTakesNothingThatStandsThere_data();
    void tempFileTakesNothingThatStandsThere();
    void tempFileIsClosedToOthersFromTheStart();
    void staleTempFileGoesAtLoad_data();
    void staleTempFileGoesAtLoad();
    void replacedFilesKeepTheirOwner();
    void replacedPageTakesTheLinkNotItsTarget();
    void fileSizeLimitFailsTheSaveOnly();
    void killedSaverLeavesAWholeVersion();
    void failedSaveKeepsThePreviousFile();
    void saveThatFailsHalfWayKeepsThePreviousFile();
    void filesAreForTheOwnerOnly();
    void reentrantCallsWaitTheirTurn();
};

void TestConfigStore::savesTheListInTheFileFormat_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("file");
    // The whole layout, the given lines first.
    const auto wholeLayout = [](QStringList lines) {
        while (lines.size() < layout::kLayoutLines)
            lines << QString();
        return lines.join(QStringLiteral("\r\n"));
    };
    // Worked out by hand: 1251 bytes, Base64 in groups of four, lines of 72 and a final CR LF.
    QStringList account{QStringLiteral("Вася"), QStringLiteral("пароль")};
    while (account.size() < layout::kNoSaveLoginLine)
        account << QString();
    account << QStringLiteral("ok");
    // 67 CR LF separators make 134 bytes, plus 4 for the login, 6 for the password and 2 for ok,
    // one byte each in 1251. 146 bytes are 48 groups of three and a rest of two, so Base64 gives
    // 196 characters ending in one =, split 72, 72 and 52.
    QTest::newRow("account, password and a setting: 146 bytes")
        << wholeLayout(account)
        << QByteArray("wuDx/w0K7+Dw7uv8DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQpvaw0KDQoNCg0KDQo=\r\n");
    // 28 bytes plus 134 make 162, exactly 54 groups of three: 216 characters fill three lines of
    // 72 with no padding, so the final CR LF stands as an empty line.
    QTest::newRow("162 bytes end in an empty line")
        << wholeLayout({QString(28, u'a')})
        << QByteArray("YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYQ0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "\r\n");
    // Two more characters give 164 bytes, 54 groups and a rest of two, so a fourth line of four
    // characters ends with =.
    QTest::newRow("164 bytes carry a padded rest")
        << wholeLayout({QString(28, u'a') + QStringLiteral("Яz")})
        << QByteArray("YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYd96DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0KDQoNCg0K\r\n"
                      "DQo=\r\n");
}

void TestConfigStore::savesTheListInTheFileFormat() {
    QFETCH(QString, list);
    QFETCH(QByteArray, file);
    TempWorkDir dir;
    Store s;
    s.list.setText(list);
    QVERIFY(s.store.SaveConfiguration().ok());
    QCOMPARE(readFile(dir.file(QStringLiteral("config.ex"))), file);
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));
    QVERIFY(s.alerts.warnings.isEmpty());
    // A second Store shares nothing with the first but the file, so this load shows the bytes
    // alone carry the whole list.
    Store loader;
    loader.store.LoadConfiguration();
    QCOMPARE(loader.list.text(), list);
}

void TestConfigStore::roundTripsRandomLists() {
    TempWorkDir dir;
    // A fresh seed each run varies the cases; it is printed with the round on failure so the run
    // can be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    // All 40 rounds use the same folder, each save replacing the previous config.ex.
    for (int round = 0; round < 40; ++round) {
        Store saver;
        saver.list.setText(randomListText(rng));
        QVERIFY(saver.store.SaveConfiguration().ok());
        Store loader;
        loader.store.LoadConfiguration();
        // Compared with the saver's normalised text, which is padded to at least the layout, not
        // with the raw random text.
        QVERIFY2(loader.list.text() == saver.list.text(),
                 qPrintable(QStringLiteral("seed %1, round %2").arg(seed).arg(round)));
        QVERIFY(loader.alerts.warnings.isEmpty());
    }
}

void TestConfigStore::firstRunWarnsOnceAndKeepsTheLayout() {
    TempWorkDir dir;
    Store s;
    // With no config.ex in a new folder, the load raises one warning and writes one log line,
    // which BugsReport.txt also receives, ending in CR LF.
    s.store.LoadConfiguration();
    QCOMPARE(s.alerts.warnings, QStringList{QStringLiteral("I/O - config.ex")});
    QCOMPARE(s.log.lines().size(), 1);
    QVERIFY(s.log.lines()[0].endsWith(QStringLiteral(" I/O - config.ex")));
    QVERIFY(readFile(dir.file(QStringLiteral("BugsReport.txt"))).endsWith(" I/O - config.ex\r\n"));

    // Settings and later phrases written on a first run are stored and come back.
    s.list.setLine(layout::phraseLine(10), QStringLiteral("десятая фраза"));
    s.list.setLine(layout::kAnalyserLine, QStringLiteral("3"));
    QVERIFY(s.store.SaveConfiguration().ok());
    Store next;
    next.store.LoadConfiguration();
    QCOMPARE(next.list.line(layout::phraseLine(10)), QStringLiteral("десятая фраза"));
    QCOMPARE(next.list.line(layout::kAnalyserLine), QStringLiteral("3"));
    // A missing file was nothing to keep.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("config.ex.*")}), QStringList());
}

void TestConfigStore::hostileFilesLoadToADefinedList_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("line0");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty file") << QByteArray() << QString() << layout::kLayoutLines;
    // A raw file made only of breaks still gives the 68-line layout, not fewer lines.
    QTest::newRow("only breaks") << QByteArray("\r\n\n\r\r\n") << QString() << layout::kLayoutLines;
    QTest::newRow("invalid characters")
        << QByteArray("****") << QStringLiteral("яяя") << layout::kLayoutLines;
    QTest::newRow("odd line lengths")
        << QByteArray("YWJjYQ\r\nYg\r\nY\r\n") << QStringLiteral("abcab") << layout::kLayoutLines;
    QTest::newRow("lone cr and lf in plain")
        << ConfigStore::EncodeFile("a\rb\nc") << QStringLiteral("a") << layout::kLayoutLines;
    // A NUL byte stays inside the line as U+0000 instead of ending it.
    QTest::newRow("nul bytes") << ConfigStore::EncodeFile(QByteArray("x\0y", 3))
                               << QString::fromUtf16(u"x\0y", 3) << layout::kLayoutLines;
    // 0x98 has no character in 1251, so it loads as U+FFFD.
    QTest::newRow("0x98 byte") << ConfigStore::EncodeFile("\x98") << QString(QChar(0xFFFD))
                               << layout::kLayoutLines;
    // 1000 separators give 1001 lines, all kept past the layout.
    QTest::newRow("many lines") << ConfigStore::EncodeFile(QByteArray("\r\n").repeated(1000))
                                << QString() << 1001;
}

void TestConfigStore::hostileFilesLoadToADefinedList() {
    QFETCH(QByteArray, file);
    QFETCH(QString, line0);
    QFETCH(int, lines);
    TempWorkDir dir;
    writeFile(dir.file(QStringLiteral("config.ex")), file);
    Store s;
    s.store.LoadConfiguration();
    // Bad content is not an I/O failure, so none of these rows may warn.
    QVERIFY(s.alerts.warnings.isEmpty());
    QCOMPARE(s.list.line(layout::accountLoginLine(1)), line0);
    QCOMPARE(s.list.lineCount(), lines);
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));
}

void TestConfigStore::randomAndHugeFilesLoadWithoutHarm() {
    TempWorkDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    // Short lines of Base64 characters followed by a line mixing = with a letter, laid over the
    // random bytes of the largest file.
    const QByteArray chunk = QByteArray("QUJD\r\n0J/RgNC4\r\n").repeated(8) + "=a==\r\n";
    // Sizes run from 1 byte to 10 MiB; only the last is above 4096 and gets the chunks, placed at
    // every second chunk length so random bytes stay between them.
    for (int size : {1, 7, 300, 4096, 10 * 1024 * 1024}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(rng.bounded(256));
        if (size > 4096) // mostly alphabet text, as a damaged real file would be
            for (qsizetype i = 0; i + chunk.size() < bytes.size(); i += 2 * chunk.size())
                bytes.replace(i, chunk.size(), chunk);
        writeFile(dir.file(QStringLiteral("config.ex")), bytes);
        // Two loads of the same bytes must give the same text, and neither may warn or yield fewer
        // than 68 lines.
        Store first, second;
        first.store.LoadConfiguration();
        second.store.LoadConfiguration();
        const QString context = QStringLiteral("seed %1, size %2").arg(seed).arg(size);
        QVERIFY2(first.alerts.warnings.isEmpty(), qPrintable(context));
        QVERIFY2(first.list.lineCount() >= layout::kLayoutLines, qPrintable(context));
        QVERIFY2(first.list.text() == second.list.text(), qPrintable(context));
        // Whatever came in can be stored again; only the byte 0x98, which has no character,
        // comes back as "?".
        QVERIFY(first.store.SaveConfiguration().ok());
        Store again;
        again.store.LoadConfiguration();
        QString expected = first.list.text();
        // A saved U+FFFD comes back as ?, so the expected text swaps them before comparing.
        expected.replace(QChar(0xFFFD), QLatin1Char('?'));
        QVERIFY2(again.list.text() == expected, qPrintable(context));
    }
}

void TestConfigStore::failedLoadKeepsTheList() {
    TempWorkDir dir;
    writeFile(dir.file(QStringLiteral("config.ex")), "YWJj\r\n");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.temp"))); // the plain copy can't be made
    Store s;
    s.list.setLine(layout::accountPasswordLine(3), QStringLiteral("kept"));
    // The load fails with one warning and leaves the list as it was: the line set before it
    // remains and the count is still 68.
    s.store.LoadConfiguration();
    QCOMPARE(s.alerts.warnings, QStringList{QStringLiteral("I/O - config.ex")});
    QCOMPARE(s.list.line(layout::accountPasswordLine(3)), QStringLiteral("kept"));
    QCOMPARE(s.list.lineCount(), layout::kLayoutLines);
    // A folder is nobody's plain copy: it is left alone.
    QVERIFY(QFileInfo(dir.file(QStringLiteral("config.temp"))).isDir());
}

void TestConfigStore::fifoAsConfigFailsTheLoadAtOnce() {
#if defined(Q_OS_UNIX)
    TempWorkDir dir;
    const QByteArray ex = QFile::encodeName(dir.file(QStringLiteral("config.ex")));
    // A fifo at config.ex: opening it for reading blocks until a writer appears.
    QCOMPARE(::mkfifo(ex.constData(), 0600), 0);
    // A reader blocked on the fifo is let go after a while, so the test ends either way.
    std::thread unblock([ex] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // Opening the write end non-blocking fails when no reader waits, so this only releases a
        // load that is still stuck.
        const int fd = ::open(ex.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    Store s;
    QElapsedTimer clock;
    clock.start();
    s.store.LoadConfiguration();
    const qint64 took = clock.elapsed();
    // Joined before the checks, since a std::thread destroyed while still joinable ends the
    // program.
    unblock.join();
    // Under 2000 ms means the load returned before the thread's 3 s release, so it never waited on
    // the fifo.
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("start-up waited %1 ms").arg(took)));
    QCOMPARE(s.alerts.warnings, QStringList{QStringLiteral("I/O - config.ex")});
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));
#else
    QSKIP("needs fifos");
#endif
}

namespace {

QStringList unreadCopies(const QString& dir) {
    // QDir::Files leaves out folders of that name, so only kept file copies are counted.
    return QDir(dir).entryList({QStringLiteral("config.ex.unread-*")}, QDir::Files);
}

} // namespace

void TestConfigStore::unreadFileIsKeptBeforeTheNextSave() {
    TempWorkDir dir;
    // A 64 KiB tmpfs makes a full disk possible; without root the mount fails and the test is
    // skipped.
    TestMount disk = TestMount::tmpfs(dir.path(), "64k");
    if (!disk.ok())
        QSKIP("needs root to mount a small tmpfs");
    ConfigList saved;
    saved.setLine(layout::accountLoginLine(1), QStringLiteral("Вася"));
    saved.setLine(layout::accountPasswordLine(1), QStringLiteral("секрет"));
    for (int slot = 1; slot <= layout::kFriendSlots; ++slot)
        saved.setLine(layout::friendLine(slot),
                      QStringLiteral("Друг номер %1").arg(slot).repeated(3));
    // The bytes a save would write, made directly so no Store touches the disk before it is
    // filled.
    const QByteArray original = ConfigStore::EncodeFile(cp1251::encode(saved.text()));
    writeFile(dir.file(QStringLiteral("config.ex")), original);
    {
        // Fill the disk to the last byte.
        QFile filler(dir.file(QStringLiteral("filler")));
        // Unbuffered, so a short write shows at once that the disk is full; 512-byte blocks go
        // first, then single bytes until none fit.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
    }

    Store s;
    // On the full disk the load cannot write its plain copy, so it fails with one warning.
    s.store.LoadConfiguration();
    QCOMPARE(s.alerts.warnings, QStringList{QStringLiteral("I/O - config.ex")});
    QCOMPARE(s.list.line(layout::accountLoginLine(1)), QString()); // running on the empty layout
    QVERIFY2(!QFile::exists(dir.file(QStringLiteral("config.temp"))),
             "a failed load left its plain copy behind");

    // With the disk still full the save fails; the file stays as it was.
    s.list.setLine(layout::accountLoginLine(2), QStringLiteral("новый"));
    const Status full = s.store.SaveConfiguration();
    QVERIFY(!full.ok());
    // The close shows this text: it names the file that could not be written.
    QVERIFY2(full.message().contains(dir.file(QStringLiteral("config.temp"))),
             qPrintable(full.message()));
    QCOMPARE(readFile(dir.file(QStringLiteral("config.ex"))), original);

    // Space again: the save goes through, but only after the unread file was kept.
    QVERIFY(QFile::remove(dir.file(QStringLiteral("filler"))));
    // With room again, the save first keeps the unread file as config.ex.unread- followed by eight
    // digits, a dash and six digits, then writes the new list.
    QVERIFY(s.store.SaveConfiguration().ok());
    const QStringList kept = unreadCopies(dir.path());
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^config\\.ex\\.unread-\\d{8}-\\d{6}$"))
                 .match(kept[0])
                 .hasMatch(),
             qPrintable(kept[0]));
    // The kept copy holds exactly the bytes that were on disk, and a log line must name it.
    QCOMPARE(readFile(dir.file(kept[0])), original);
    bool named = false;
    for (const QString& line : s.log.lines())
        named = named || line.contains(kept[0]);
    QVERIFY2(named, qPrintable(s.log.lines().join(u'\n')));
    Store next;
    next.store.LoadConfiguration();
    QCOMPARE(next.list.line(layout::accountLoginLine(2)), QStringLiteral("новый"));

    // Later saves replace what this run saved; nothing more is kept.
    QVERIFY(s.store.SaveConfiguration().ok());
    QCOMPARE(unreadCopies(dir.path()).size(), 1);
}

void TestConfigStore::tempFileTakesNothingThatStandsThere_data() {
    QTest::addColumn<bool>("symlink");
    QTest::newRow("a link to another file") << true;
    QTest::newRow("a file someone holds open") << false;
}

void TestConfigStore::tempFileTakesNothingThatStandsThere() {
#if defined(Q_OS_UNIX)
    QFETCH(bool, symlink);
    TempWorkDir dir;
    const QString temp = dir.file(QStringLiteral("config.temp"));
    const QString victim = dir.file(QStringLiteral("victim.txt"));
    writeFile(victim, "not yours\n");
    // held opens what another user would see: the victim behind the link, or the planted file
    // itself.
    QFile held(symlink ? victim : temp);
    if (symlink) {
        QVERIFY(QFile::link(victim, temp));
    } else {
        writeFile(temp, "planted\n");
        // The planted file is given loose permissions so that another user could open it.
        QVERIFY(QFile::setPermissions(temp, QFileDevice::Permissions(0x6666)));
    }
    QVERIFY(held.open(QIODevice::ReadOnly)); // as another user would, before the save

    Store s;
    s.list.setLine(layout::accountPasswordLine(1), QStringLiteral("секрет"));
    QVERIFY(s.store.SaveConfiguration().ok());
    // Had the save written into either open file, held would now read the password's 1251 bytes.
    const QByteArray seen = held.readAll();
    QVERIFY2(!seen.contains(cp1251::encode(QStringLiteral("секрет"))),
             "the plain list went into a file that was not the program's own");
    QCOMPARE(readFile(victim), QByteArray("not yours\n"));
    // QFileInfo::exists follows links, so a dangling link is checked for separately.
    QVERIFY(!QFileInfo::exists(temp) && !QFileInfo(temp).isSymLink());
    // The loader still finds the password, so the save wrote a file of its own.
    Store loader;
    loader.store.LoadConfiguration();
    QCOMPARE(loader.list.line(layout::accountPasswordLine(1)), QStringLiteral("секрет"));
#else
    QSKIP("needs symbolic links and shared open files");
#endif
}

void TestConfigStore::tempFileIsClosedToOthersFromTheStart() {
#if defined(Q_OS_LINUX)
    // Root is needed to switch the child process to another user id.
    if (geteuid() != 0)
        QSKIP("needs root to read as another user");
    TempWorkDir dir;
    // The folder is opened for others to enter, so only the file's own mode can keep them out.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
    const QByteArray temp = QFile::encodeName(dir.file(QStringLiteral("config.temp")));
    int pipeFds[2];
    // Non-blocking, so the child's writes never stall and the parent's read loop ends once the
    // pipe is empty or closed.
    QCOMPARE(::pipe2(pipeFds, O_NONBLOCK), 0);
    const pid_t reader = ::fork();
    QVERIFY(reader >= 0);
    if (reader == 0) {
        // Another local user who can enter the folder tries to open the plain copy.
        ::close(pipeFds[0]);
        // If the switch fails the child exits with 3, which WIFSIGNALED below tells apart from
        // being killed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // Loops until killed, writing one byte each time it manages to open config.temp.
        for (;;) {
            const int fd = ::open(temp.constData(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!::write(pipeFds[1], "x", 1);
                ::close(fd);
            }
        }
    }
    ::close(pipeFds[1]);
    Store s;
    s.list.setLine(layout::accountPasswordLine(1), QStringLiteral("секрет"));
    // 1500 saves give the child many chances to meet config.temp while it exists.
    for (int i = 0; i < 1500; ++i)
        QVERIFY(s.store.SaveConfiguration().ok());
    ::kill(reader, SIGKILL);
    int status = 0;
    ::waitpid(reader, &status, 0);
    QVERIFY2(WIFSIGNALED(status), "the reader could not become another user");
    int opened = 0;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        opened += int(n);
    ::close(pipeFds[0]);
    // No byte read means the other user never once opened the plain copy.
    QCOMPARE(opened, 0);
#else
    QSKIP("needs fork and setuid");
#endif
}

void TestConfigStore::staleTempFileGoesAtLoad_data() {
    QTest::addColumn<bool>("withConfig");
    QTest::newRow("first run") << false;
    QTest::newRow("saved configuration") << true;
}

void TestConfigStore::staleTempFileGoesAtLoad() {
    QFETCH(bool, withConfig);
    TempWorkDir dir;
    // With config.ex present the list comes from it: its second line, b, is account 1's password.
    if (withConfig)
        writeFile(dir.file(QStringLiteral("config.ex")), ConfigStore::EncodeFile("a\r\nb"));
    // What a crash in the middle of a save leaves: the plain list with its passwords.
    writeFile(dir.file(QStringLiteral("config.temp")), "login\r\npassword\r\n");
    Store s;
    s.store.LoadConfiguration();
    // Only the first run warns, for the missing config.ex; the stale copy is removed either way
    // and its lines never reach the list.
    QCOMPARE(s.alerts.warnings.size(), withConfig ? 0 : 1);
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));
    QCOMPARE(s.list.line(layout::accountPasswordLine(1)),
             withConfig ? QStringLiteral("b") : QString());
}

void TestConfigStore::replacedFilesKeepTheirOwner() {
#if defined(Q_OS_LINUX)
    if (geteuid() != 0)
        QSKIP("needs root to hand files to other users");
    TempWorkDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // The folder goes to user 65534 and config.ex to 1000:1001 with mode 0600, so every result
    // below can be told from root's own ids.
    QCOMPARE(::chown(folder.constData(), 65534, 65534), 0); // the user's folder
    // The user's own configuration, saved by an earlier run of theirs.
    const QString ex = dir.file(QStringLiteral("config.ex"));
    writeFile(ex, ConfigStore::EncodeFile("user\r\n"));
    QCOMPARE(::chown(QFile::encodeName(ex).constData(), 1000, 1001), 0);
    QCOMPARE(::chmod(QFile::encodeName(ex).constData(), 0600), 0);

    Store s; // a run as root in that folder
    s.store.LoadConfiguration();
    s.list.setLine(layout::accountLoginLine(1), QStringLiteral("root was here"));
    QVERIFY(s.store.SaveConfiguration().ok());
    // Writing the log creates BugsReport.txt, which must take the folder's owner rather than root.
    s.log.LogError(QStringLiteral("a new log file"));

    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(ex).constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(1000));
    QCOMPARE(st.st_gid, gid_t(1001));
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(dir.file(QStringLiteral("BugsReport.txt"))).constData(), &st),
             0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));

    // The page file W2 shows is replaced the same way, keeping owner and mode.
    const QString page = dir.file(QStringLiteral("temp.htm"));
    writeFile(page, "old page");
    QCOMPARE(::chown(QFile::encodeName(page).constData(), 1000, 1001), 0);
    QCOMPARE(::chmod(QFile::encodeName(page).constData(), 0644), 0);
    // FileAccess::AsBefore keeps the replaced page's owner, group and mode.
    QVERIFY(ReplaceFile(page, "new page", FileAccess::AsBefore).ok());
    QCOMPARE(readFile(page), QByteArray("new page"));
    QCOMPARE(::stat(QFile::encodeName(page).constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(1000));
    QCOMPARE(st.st_gid, gid_t(1001));
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
#else
    QSKIP("needs file owners");
#endif
}

void TestConfigStore::replacedPageTakesTheLinkNotItsTarget() {
#if defined(Q_OS_UNIX)
    TempWorkDir dir;
    const QString page = dir.file(QStringLiteral("temp.htm"));
    const QString victim = dir.file(QStringLiteral("victim.txt"));
    writeFile(victim, "not yours\n");
    QVERIFY(QFile::setPermissions(victim, QFileDevice::Permissions(0x6600)));
    QVERIFY(QFile::link(victim, page)); // planted where W2's page copy goes
    // The link itself is replaced: the victim keeps its bytes and permissions, and the page
    // becomes a regular file.
    QVERIFY(ReplaceFile(page, "new page", FileAccess::AsBefore).ok());
    QCOMPARE(readFile(victim), QByteArray("not yours\n"));
    QCOMPARE(QFile::permissions(victim), QFileDevice::Permissions(0x6600));
    QVERIFY(!QFileInfo(page).isSymLink());
    QCOMPARE(readFile(page), QByteArray("new page"));
    QCOMPARE(QFile::permissions(page) & QFileDevice::Permissions(0x6666),
             QFileDevice::Permissions(0x6644)); // a new page is readable by all
#else
    QSKIP("needs symbolic links");
#endif
}

void TestConfigStore::fileSizeLimitFailsTheSaveOnly() {
#if defined(Q_OS_LINUX)
    TempWorkDir dir;
    const QByteArray before = ConfigStore::EncodeFile("kept\r\n");
    writeFile(dir.file(QStringLiteral("config.ex")), before);
    QProcess saver;
    saver.setWorkingDirectory(dir.path());
    // Runs in the child before the saver program starts, lowering only the soft file-size limit to
    // 50000 bytes.
    saver.setChildProcessModifier([] {
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 50000; // the 100 KB list cannot be written
        setrlimit(RLIMIT_FSIZE, &small);
    });
    saver.start(QStringLiteral(ORVIX_CONFIG_SAVER), {QStringLiteral("big")});
    QVERIFY(saver.waitForFinished(60000));
    // A normal exit with code 0 shows the limit made a write fail instead of ending the process;
    // the failed: prefix shows the save reported it.
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit); // not SIGXFSZ
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY2(saver.readAllStandardOutput().startsWith("failed: "), "the save did not fail");
    QCOMPARE(readFile(dir.file(QStringLiteral("config.ex"))), before);
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void TestConfigStore::killedSaverLeavesAWholeVersion() {
#if defined(Q_OS_UNIX)
    TempWorkDir dir;
    {
        Store first;
        first.list.setText(SaverVersionText(0));
        QVERIFY(first.store.SaveConfiguration().ok());
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    int roundsThatSaved = 0;
    for (int round = 0; round < 200; ++round) {
        const QString context = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
        QProcess saver;
        saver.setWorkingDirectory(dir.path());
        // Rounds start a million versions apart (round 3 begins at 3000001), so a version number
        // shows which round saved it.
        const int firstVersion = 1 + round * 1000000;
        saver.start(QStringLiteral(ORVIX_CONFIG_SAVER),
                    {QStringLiteral("loop"), QString::number(firstVersion)});
        // Waits until the saver prints something, then kills it after a random 1 to 39 ms.
        QVERIFY2(saver.waitForReadyRead(30000), qPrintable(context));
        QTest::qSleep(rng.bounded(1, 40));
        saver.kill(); // SIGKILL
        QVERIFY(saver.waitForFinished(30000));
        QVERIFY2(saver.exitStatus() == QProcess::CrashExit, qPrintable(context));

        // config.ex is one saved version, whole.
        const QByteArray ex = readFile(dir.file(QStringLiteral("config.ex")));
        // The file must decode to exactly one version's text and encode back to the same bytes, so
        // no partial or mixed file was left.
        const QString text = cp1251::decode(ConfigStore::DecodeFile(ex));
        const int version = SaverVersionOf(text);
        QVERIFY2(version >= 0, qPrintable(context));
        QVERIFY2(text == SaverVersionText(version), qPrintable(context));
        QVERIFY2(ex == ConfigStore::EncodeFile(cp1251::encode(text)), qPrintable(context));
        // A version from this round counts as a save the kill came after.
        if (version >= firstVersion)
            ++roundsThatSaved;

        // Whatever the kill left beside it is for the owner only.
        const QFileInfoList left =
            QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& f : left) {
            if (f.fileName() == QLatin1String("config.ex"))
                continue;
            struct stat st {};
            // lstat does not follow links, so a link left behind fails the regular-file check.
            QVERIFY(::lstat(QFile::encodeName(f.filePath()).constData(), &st) == 0);
            // Leftovers must be regular files with no group or other permission bits.
            QVERIFY2(S_ISREG(st.st_mode) && (st.st_mode & 077) == 0,
                     qPrintable(context + u' ' + f.fileName() +
                                QStringLiteral(" mode %1").arg(st.st_mode, 0, 8)));
        }
    }
    // The kills must have met the saver at work, not before its first save.
    qInfo("%d of 200 rounds saved before the kill", roundsThatSaved);
    QVERIFY2(roundsThatSaved >= 50, "the saver hardly ever got to save before the kill");
#else
    QSKIP("needs kill -9");
#endif
}

void TestConfigStore::failedSaveKeepsThePreviousFile() {
    TempWorkDir dir;
    Store s;
    s.list.setLine(layout::accountLoginLine(1), QStringLiteral("old"));
    QVERIFY(s.store.SaveConfiguration().ok());
    const QByteArray before = readFile(dir.file(QStringLiteral("config.ex")));

    // A folder at config.temp makes the save fail while config.ex stays as it was.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.temp")));
    s.list.setLine(layout::accountLoginLine(1), QStringLiteral("new"));
    const Status status = s.store.SaveConfiguration();
    QVERIFY(!status.ok());
    // The failure message must name the file that could not be written.
    QVERIFY2(status.message().contains(QStringLiteral("config.temp")),
             qPrintable(status.message()));
    QCOMPARE(readFile(dir.file(QStringLiteral("config.ex"))), before);
}

void TestConfigStore::saveThatFailsHalfWayKeepsThePreviousFile() {
#if defined(Q_OS_LINUX)
    TempWorkDir dir;
    Store s;
    s.list.setLine(layout::accountLoginLine(1), QStringLiteral("Вася"));
    s.list.setLine(layout::accountPasswordLine(1), QStringLiteral("секрет"));
    QVERIFY(s.store.SaveConfiguration().ok());
    const QByteArray before = readFile(dir.file(QStringLiteral("config.ex")));

    // 100 KB of plain text fits under the limit; its 136 KB of Base64 does not.
    s.list.setLine(layout::friendLine(6), QString(100000, QLatin1Char('x')));
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 120000;
    // SIGXFSZ would otherwise end the test process; ignored, a write past the limit just fails.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status status = s.store.SaveConfiguration();
    // Limit and handler are restored right after the save so later tests run normally.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!status.ok());
    QCOMPARE(readFile(dir.file(QStringLiteral("config.ex"))), before);
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));
    // Only config.ex is left: no partly written file remains in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.ex")});
    Store loader;
    loader.store.LoadConfiguration();
    QVERIFY(loader.alerts.warnings.isEmpty());
    QCOMPARE(loader.list.line(layout::accountPasswordLine(1)), QStringLiteral("секрет"));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void TestConfigStore::filesAreForTheOwnerOnly() {
#if defined(Q_OS_UNIX)
    TempWorkDir dir;
    Store s;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The mask leaves out Qt's ReadUser and WriteUser flags, which describe the current user
    // rather than the file's mode bits.
    const auto mask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFileDevice::Permissions tempSeen;
    // The pump runs while the save is under way, so it reads config.temp's mode while that file
    // exists.
    s.store.setEventPump(
        [&] { tempSeen = QFile::permissions(dir.file(QStringLiteral("config.temp"))); });
    QVERIFY(s.store.SaveConfiguration().ok());
    // The temporary file is owner read and write only while it exists, not just config.ex
    // afterwards.
    QCOMPARE(tempSeen & mask, ownerOnly);
    QCOMPARE(QFile::permissions(dir.file(QStringLiteral("config.ex"))) & mask, ownerOnly);

    // An existing config.ex open to others is tightened on the next save.
    QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("config.ex")), mask));
    QVERIFY(s.store.SaveConfiguration().ok());
    QCOMPARE(QFile::permissions(dir.file(QStringLiteral("config.ex"))) & mask, ownerOnly);
#else
    QSKIP("no file modes on this platform");
#endif
}

void TestConfigStore::reentrantCallsWaitTheirTurn() {
    TempWorkDir dir;
    Store s;
    int pumps = 0;
    // A handler running during the save's message step changes a line and saves again.
    s.store.setEventPump([&] {
        // Only the first pump re-enters, so nesting stops at one level.
        if (++pumps == 1) {
            s.list.setLine(layout::accountPasswordLine(2), QStringLiteral("changed meanwhile"));
            QVERIFY(s.store.SaveConfiguration().ok());
            s.store.LoadConfiguration();
        }
    });
    s.list.setLine(layout::accountLoginLine(2), QStringLiteral("first"));
    QVERIFY(s.store.SaveConfiguration().ok());
    QCOMPARE(pumps, 3); // the outer save, then the inner save and load in order
    QVERIFY(s.alerts.warnings.isEmpty());
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.temp"))));

    Store check;
    check.store.LoadConfiguration();
    // The file holds both the outer save's line and the one written meanwhile.
    QCOMPARE(check.list.line(layout::accountLoginLine(2)), QStringLiteral("first"));
    QCOMPARE(check.list.line(layout::accountPasswordLine(2)), QStringLiteral("changed meanwhile"));

    // A save started during a load's message step must not delete the load's plain copy.
    Store loading;
    // The pump writes a line and saves during the load, then clears itself so it runs only once.
    loading.store.setEventPump([&] {
        loading.list.setLine(layout::accountLoginLine(3), QStringLiteral("typed during load"));
        (void)loading.store.SaveConfiguration();
        loading.store.setEventPump({});
    });
    loading.store.LoadConfiguration();
    // The load still ends without a warning and with the line from the file saved above.
    QVERIFY(loading.alerts.warnings.isEmpty());
    QCOMPARE(loading.list.line(layout::accountPasswordLine(2)),
             QStringLiteral("changed meanwhile"));
}

QTEST_GUILESS_MAIN(TestConfigStore)
#include "tst_configstore.moc"
