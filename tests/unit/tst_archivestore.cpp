/*
 * Tests the store that keeps battles and friends' online history in orvix.db inside a work folder.
 * Each test makes a fresh TempWorkDir, a DiagnosticLog over RecordingAlerts and an ArchiveStore on
 * that log, opens the folder, then checks the results two ways: through the store's own methods
 * and by reading the file with the sql helper on a separate connection. The cases cover creating
 * and migrating the schema, moving broken files, folders and WALs aside, refusing a newer schema,
 * failing writes on a full disk, searching by name, updating a battle that is seen again, and the
 * friends history with its pruning. Failures surface as diagnostic log lines, so most tests expect
 * the log to stay empty.
 */
#include "core/archivestore.h"
#include "core/diagnosticlog.h"

#include "mounts.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <unistd.h>

using namespace orvix;

namespace {

// Fixed UTC moment that every recorded time is derived from, so expected times and counting
// windows are the same on every run.
const QDateTime kNow(QDate(2026, 12, 12), QTime(15, 40), Qt::UTC);

// A missing or unreadable file reads as an empty array, so a comparison against expected bytes
// fails instead of the test stopping.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written, which a short write on a full disk
// would not give.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each byte is drawn from 0 to 255 by the global generator, so the junk differs between runs; it
// is used both as a whole file and to overwrite database pages.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = char(QRandomGenerator::global()->bounded(256));
    return out;
}

// Runs SQL on the file through a connection of the test's own; the first column of each row.
QStringList sql(const QString& path, const QStringList& statements, int column = 0) {
    QStringList out;
    // One fixed connection name, removed at the end, so the next call can add it again without
    // clashing.
    const QString name = QStringLiteral("probe");
    {
        // Opening a path that does not exist yet creates the file, which is how the tests build
        // hand-made version 1 and newer-version files.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString& s : statements) {
                // A failed statement adds "error: " plus its text, so a list of setup statements
                // returns an empty list exactly when all of them ran.
                if (!q.exec(s))
                    out << QStringLiteral("error: ") + s;
                // Takes the chosen column of each row; EXPLAIN QUERY PLAN puts its readable detail
                // in column 3.
                while (q.next())
                    out << q.value(column).toString();
            }
        }
        // The inner block ends the QSqlDatabase handle before removeDatabase, which Qt expects of
        // a connection it removes.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Fills the fields in their declared order and leaves the two after key default-constructed; the
// tests only ever read seen times from what the store returns.
ArchivedBattle battle(const QString& server, const QString& key, const QString& text, int ownSide,
                      const QList<TeamMember>& members) {
    return {server, key, {}, {}, text, ownSide, members};
}

// "server/key" makes identity and order comparable as plain strings, and keeps the same key in two
// cities distinct.
QStringList keys(const QList<ArchivedBattle>& battles) {
    QStringList out;
    for (const ArchivedBattle& b : battles)
        out << b.server + u'/' + b.key;
    return out;
}

// Lists only plain files named orvix.db.broken-* in name order; the tests that move folders aside
// list directories themselves.
QStringList brokenFiles(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("orvix.db.broken-*")}, QDir::Files, QDir::Name);
}

} // namespace

class TestArchiveStore : public QObject {
    Q_OBJECT
private slots:
    void createsTheSchema();
    void migratesVersionOneKeepingItsRows();
    void brokenFileIsMovedAside_data();
    void brokenFileIsMovedAside();
    void folderInItsPlaceIsMovedAside();
    void unusableWalMovesAsideWithIt();
    void newerFileIsLeftAlone();
    void fullDiskWriteFailsCleanly();
    void searchFindsBattlesByName_data();
    void searchFindsBattlesByName();
    void sameLogSeenAgainUpdatesItsEntry();
    void friendsHistory_data();
    void friendsHistory();
};

// A fresh folder must give schema version 2, the WAL journal mode, and exactly these eight tables
// and indexes in name order, leaving out SQLite's own internal entries.
void TestArchiveStore::createsTheSchema() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    QVERIFY(store.open(dir.path()));
    QCOMPARE(store.filePath(), dir.file(QStringLiteral("orvix.db")));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("orvix.db"))));
    const QString path = dir.file(QStringLiteral("orvix.db"));
    QCOMPARE(sql(path, {QStringLiteral("PRAGMA user_version")}), QStringList{QStringLiteral("2")});
    QCOMPARE(sql(path, {QStringLiteral("PRAGMA journal_mode")}),
             QStringList{QStringLiteral("wal")});
    QCOMPARE(sql(path, {QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                       "('table', 'index') AND name NOT LIKE 'sqlite_%' "
                                       "ORDER BY name")}),
             (QStringList{"battle_members", "battles", "battles_by_time", "friend_history",
                          "history_by_name", "history_by_time", "members_by_battle",
                          "members_by_name"}));
    // The searches use the indexes rather than reading every row.
    const QString plan =
        sql(path,
            {QStringLiteral("EXPLAIN QUERY PLAN SELECT battle_id FROM battle_members WHERE "
                            "name_fold = 'ann'"),
             QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM battles ORDER BY first_seen DESC"),
             QStringLiteral("EXPLAIN QUERY PLAN SELECT time FROM friend_history WHERE name_fold "
                            "= 'ann' AND time > 0")},
            3)
            .join(u'\n');
    // SQLite's plan detail reads "USING INDEX name" or "USING COVERING INDEX name", so looking for
    // "INDEX name" accepts either form for each of the three searches.
    for (const char* index : {"members_by_name", "battles_by_time", "history_by_name"})
        QVERIFY2(plan.contains(QStringLiteral("INDEX ") + QLatin1String(index)), qPrintable(plan));
    // A clean open writes nothing to the diagnostic log.
    QVERIFY(log.lines().isEmpty());
}

// The version 1 file is written by hand through sql, then opened by the store, which must migrate
// it in place.
void TestArchiveStore::migratesVersionOneKeepingItsRows() {
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("orvix.db"));
    // Version 1 as the first release wrote it: the battles and their teams, no history.
    const QStringList v1 = sql(
        path,
        {QStringLiteral("CREATE TABLE battles (id INTEGER PRIMARY KEY, server TEXT NOT NULL, key "
                        "TEXT NOT NULL, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, "
                        "page_text TEXT NOT NULL, own_side INTEGER NOT NULL DEFAULT 0, UNIQUE "
                        "(server, key))"),
         QStringLiteral("CREATE TABLE battle_members (battle_id INTEGER NOT NULL REFERENCES "
                        "battles(id) ON DELETE CASCADE, name TEXT NOT NULL, name_fold TEXT NOT "
                        "NULL, level INTEGER NOT NULL, side INTEGER NOT NULL)"),
         QStringLiteral("INSERT INTO battles VALUES (7, 'city2', '5551', 1765000000000, "
                        "1765000600000, 'Тип боя: бой', 2)"),
         QStringLiteral("INSERT INTO battle_members VALUES (7, 'Ann', 'ann', 7, 1)"),
         QStringLiteral("INSERT INTO battle_members VALUES (7, 'Вася', 'вася', 9, 2)"),
         QStringLiteral("PRAGMA user_version = 1")});
    // Every setup statement must have run; otherwise the error lines are printed.
    QVERIFY2(v1.isEmpty(), qPrintable(v1.join(u'\n')));

    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    {
        ArchiveStore store(log);
        QVERIFY(store.open(dir.path()));
        // The upper-case Cyrillic query matches the stored fold 'вася', so the search folds
        // Cyrillic case as well as Latin.
        const QList<ArchivedBattle> found = store.searchBattles(QStringLiteral("ВАСЯ"));
        QCOMPARE(keys(found), QStringList{QStringLiteral("city2/5551")});
        // Version 1 stored times as milliseconds since the epoch, and they come back as the same
        // UTC moments.
        QCOMPARE(found[0].firstSeen, QDateTime::fromMSecsSinceEpoch(1765000000000, Qt::UTC));
        QCOMPARE(found[0].lastSeen, QDateTime::fromMSecsSinceEpoch(1765000600000, Qt::UTC));
        QCOMPARE(found[0].pageText, QStringLiteral("Тип боя: бой"));
        QCOMPARE(found[0].ownSide, 2);
        QCOMPARE(found[0].members, (QList<TeamMember>{{QStringLiteral("Ann"), 7, 1},
                                                      {QStringLiteral("Вася"), 9, 2}}));
        // What version 2 adds works on the migrated file.
        QVERIFY(store.recordFriendsCheck({{QStringLiteral("Ann"), true}}, kNow));
        // The history tables added by version 2 accept writes on the migrated file.
        QCOMPARE(store.lastSeenOnline(QStringLiteral("Ann")), kNow);
    }
    // Checked after the store is gone. The five indexes are the eight schema names from
    // createsTheSchema minus its three tables.
    QCOMPARE(sql(path, {QStringLiteral("PRAGMA user_version")}), QStringList{QStringLiteral("2")});
    QCOMPARE(sql(path, {QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                       "AND name NOT LIKE 'sqlite_%'")}),
             QStringList{QStringLiteral("5")});
    QVERIFY(log.lines().isEmpty());
    // A migration is not treated as breakage, so nothing is moved aside.
    QVERIFY(brokenFiles(dir.path()).isEmpty());
}

// Three kinds of unreadable file; each must be kept byte for byte and replaced by a working
// database.
void TestArchiveStore::brokenFileIsMovedAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("damagePages"); // a real database whose pages are then overwritten
    QTest::newRow("random bytes") << randomBytes(8192) << false;
    QTest::newRow("text") << QByteArray("config line\r\n") << false;
    // The bytes are empty here because the test builds and damages the database itself.
    QTest::newRow("damaged pages") << QByteArray() << true;
}

void TestArchiveStore::brokenFileIsMovedAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damagePages);
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("orvix.db"));
    if (damagePages) {
        // Pages of 1024 bytes and 200 rows of about fifty characters, plus an index, make the file
        // span many pages.
        QStringList fill = {QStringLiteral("PRAGMA page_size = 1024"),
                            QStringLiteral("CREATE TABLE t (a TEXT)"),
                            QStringLiteral("CREATE INDEX ta ON t (a)")};
        for (int i = 0; i < 200; ++i)
            fill << QStringLiteral("INSERT INTO t VALUES ('row %1 %2')")
                        .arg(i)
                        .arg(QString(40, QChar(u'a' + i % 26)));
        QVERIFY(sql(path, fill).isEmpty());
        bytes = readFile(path);
        // Guards the overwrite below: with more than 8 KB, most of the file lies past the first
        // 2048 bytes.
        QVERIFY(bytes.size() > 8 * 1024);
        // The header and the schema page stay; every later page becomes noise.
        bytes = bytes.left(2048) + randomBytes(int(bytes.size()) - 2048);
    }
    // In every row the exact bytes on disk are known, so the moved copy can be compared with them.
    QVERIFY(writeFile(path, bytes));

    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    // Opening still succeeds; if it does not, the log lines explain why.
    QVERIFY2(store.open(dir.path()), qPrintable(log.lines().join(u'\n')));

    const QStringList aside = brokenFiles(dir.path());
    QCOMPARE(aside.size(), 1);
    // The name is the database name, ".broken-", then eight digits, a dash and six digits.
    static const QRegularExpression name(QStringLiteral("^orvix\\.db\\.broken-\\d{8}-\\d{6}$"));
    QVERIFY2(name.match(aside[0]).hasMatch(), qPrintable(aside[0]));
    // The moved file holds the broken bytes unchanged.
    QCOMPARE(readFile(dir.file(aside[0])), bytes);
    QCOMPARE(log.lines().size(), 1);
    // The single log line names the file it moved aside.
    QVERIFY2(log.lines()[0].contains(QStringLiteral("отложен как ") + aside[0]),
             qPrintable(log.lines()[0]));

    // The new database works at once and is at version 2.
    QVERIFY(store.recordBattle(battle(QStringLiteral("city1"), QStringLiteral("1"),
                                      QStringLiteral("text"), 0, {{QStringLiteral("Ann"), 3, 1}}),
                               kNow));
    QCOMPARE(keys(store.searchBattles(QStringLiteral("Ann"))),
             QStringList{QStringLiteral("city1/1")});
    QCOMPARE(sql(path, {QStringLiteral("PRAGMA user_version")}), QStringList{QStringLiteral("2")});
}

// A directory standing at the database path is moved aside with its contents. brokenFiles would
// not list it, so QDir::Dirs is used here.
void TestArchiveStore::folderInItsPlaceIsMovedAside() {
    TempWorkDir dir;
    QVERIFY(QDir().mkpath(dir.file(QStringLiteral("orvix.db/inside"))));
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    QVERIFY2(store.open(dir.path()), qPrintable(log.lines().join(u'\n')));
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("orvix.db.broken-*")}, QDir::Dirs);
    QCOMPARE(aside.size(), 1);
    QVERIFY(QFileInfo(dir.file(aside[0] + QStringLiteral("/inside"))).isDir());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(store.recordBattle(battle("city1", "1", "t", 0, {{"Ann", 1, 1}}), kNow));
}

void TestArchiveStore::unusableWalMovesAsideWithIt() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    {
        ArchiveStore store(log);
        QVERIFY(store.open(dir.path()));
        QVERIFY(store.recordBattle(battle("city1", "1", "old", 0, {{"Ann", 1, 1}}), kNow));
    }
    // Something that is no journal stands where the file's WAL must go.
    QVERIFY(QDir().mkpath(dir.file(QStringLiteral("orvix.db-wal/x"))));
    // Reopening finds the WAL path taken by a directory and must move both the database and that
    // directory aside.
    ArchiveStore store(log);
    QVERIFY2(store.open(dir.path()), qPrintable(log.lines().join(u'\n')));
    const QStringList aside =
        QDir(dir.path())
            .entryList({QStringLiteral("orvix.db.broken-*")}, QDir::Files | QDir::Dirs, QDir::Name);
    // Sorted by name, the database's broken name comes first and the same name plus "-wal" second,
    // so the two stay paired.
    QCOMPARE(aside.size(), 2);
    QVERIFY(QFileInfo(dir.file(aside[1] + QStringLiteral("/x"))).isDir());
    QCOMPARE(aside[1], aside[0] + QStringLiteral("-wal"));
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("orvix.db-wal/x"))));
    // Moving both the database and its WAL aside gives a single log line.
    QCOMPARE(log.lines().size(), 1);
    // The battle recorded before went aside with the old file, so the new one starts empty.
    QVERIFY(store.battles().isEmpty());
    QVERIFY(store.recordBattle(battle("city1", "2", "new", 0, {{"Ann", 1, 1}}), kNow));
    QCOMPARE(keys(store.searchBattles("Ann")), QStringList{"city1/2"});
}

// A file from a later version of the program is neither changed nor moved: it may hold rows
// this version cannot read.
void TestArchiveStore::newerFileIsLeftAlone() {
    TempWorkDir dir;
    const QString path = dir.file(QStringLiteral("orvix.db"));
    QVERIFY(sql(path, {QStringLiteral("CREATE TABLE future (a)"),
                       QStringLiteral("PRAGMA user_version = 3")})
                .isEmpty());
    const QByteArray before = readFile(path);
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    {
        ArchiveStore store(log);
        // A schema above 2 makes open fail, and the store then refuses writes and returns empty
        // lists.
        QVERIFY(!store.open(dir.path()));
        QVERIFY(!store.isOpen());
        QVERIFY(!store.recordBattle(battle("city1", "1", "t", 0, {}), kNow));
        QVERIFY(store.battles().isEmpty());
    }
    QCOMPARE(log.lines().size(), 1);
    // The one log line names the schema number that was found.
    QVERIFY2(log.lines()[0].contains(QStringLiteral("схема 3")), qPrintable(log.lines()[0]));
    QCOMPARE(sql(path, {QStringLiteral("PRAGMA user_version")}), QStringList{QStringLiteral("3")});
    // Byte-identical: the store neither migrated, rewrote nor moved the file.
    QCOMPARE(readFile(path), before);
    QVERIFY(brokenFiles(dir.path()).isEmpty());
}

void TestArchiveStore::fullDiskWriteFailsCleanly() {
    // Mounting the small filesystem needs root, so other users skip this test.
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    TempWorkDir dir;
    const QString disk = dir.file(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    TestMount mount = TestMount::tmpfs(disk, "1m");
    if (!mount.ok())
        QSKIP("tmpfs could not be mounted");
    // A config file on the same small disk, which must come through the failures untouched.
    const QByteArray config = "config.ex lines\r\nsecond\r\n";
    QVERIFY(writeFile(disk + QStringLiteral("/config.ex"), config));

    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    QVERIFY(store.open(disk));
    // Three battles with Ann, seen at kNow plus 1, 2 and 3 seconds.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(store.recordBattle(battle(QStringLiteral("city1"), QString::number(i),
                                          QStringLiteral("log %1").arg(i), 1,
                                          {{QStringLiteral("Ann"), 5, 1}}),
                                   kNow.addSecs(i)));
    QVERIFY(log.lines().isEmpty());

    // Fill the disk up to its last byte.
    {
        QFile filler(disk + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        // Writes 4 KB chunks until a write comes up short or a flush fails, which leaves no free
        // space on the 1 MB disk.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    // 61440 characters of two bytes each give 122880 bytes, far more than can fit.
    const QString big(60 * 1024, QChar(u'Ж')); // 120 KB in UTF-8
    // Recording a new battle fails on the full disk.
    QVERIFY(!store.recordBattle(battle(QStringLiteral("city1"), QStringLiteral("4"), big, 1,
                                       {{QStringLiteral("Ann"), 5, 1}}),
                                kNow.addSecs(4)));
    // Updating battle 2 fails as well; its new member Bob is how the test later sees whether
    // anything of the update stuck.
    QVERIFY(!store.recordBattle(battle(QStringLiteral("city1"), QStringLiteral("2"), big, 1,
                                       {{QStringLiteral("Bob"), 5, 1}}),
                                kNow.addSecs(5)));
    // Each failed write logs one line, and the first names the file and the battle key.
    QCOMPARE(log.lines().size(), 2);
    QVERIFY2(log.lines()[0].contains(QStringLiteral("orvix.db: не записано (бой 4)")),
             qPrintable(log.lines()[0]));

    // The earlier rows are intact, the failed update changed nothing, config.ex is untouched.
    const QList<ArchivedBattle> found = store.searchBattles(QStringLiteral("Ann"));
    // Newest first: 3, 2, 1, all present.
    QCOMPARE(keys(found), (QStringList{"city1/3", "city1/2", "city1/1"}));
    // Battle 2 keeps its old text, and no Bob was added, so the failed update was undone whole.
    QCOMPARE(found[1].pageText, QStringLiteral("log 2"));
    QVERIFY(store.searchBattles(QStringLiteral("Bob")).isEmpty());
    QCOMPARE(readFile(disk + QStringLiteral("/config.ex")), config);

    // With room again, writing works on the same connection.
    QVERIFY(QFile::remove(disk + QStringLiteral("/filler")));
    // Once the filler is gone the same store writes again without being reopened, and the search
    // then finds four battles.
    QVERIFY(store.recordBattle(battle(QStringLiteral("city1"), QStringLiteral("4"), big, 1,
                                      {{QStringLiteral("Ann"), 5, 1}}),
                               kNow.addSecs(6)));
    QCOMPARE(store.searchBattles(QStringLiteral("Ann")).size(), 4);
}

// Four battles: city1/100 (Ann, Bob), city1/101 (Ann, Анна), city2/100 (Eve), city1/102 (Вася),
// seen in that order a minute apart.
void TestArchiveStore::searchFindsBattlesByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found"); // newest first
    QTest::newRow("in two") << "Ann" << QStringList{"city1/101", "city1/100"};
    QTest::newRow("other case") << "aNN" << QStringList{"city1/101", "city1/100"};
    QTest::newRow("cyrillic, other case") << "аННа" << QStringList{"city1/101"};
    QTest::newRow("same key, other city") << "Eve" << QStringList{"city2/100"};
    // Spaces around the query are ignored.
    QTest::newRow("spaces around") << " Вася " << QStringList{"city1/102"};
    // Only whole names match; "An" is not found in "Ann".
    QTest::newRow("part of a name") << "An" << QStringList{};
    QTest::newRow("nobody") << "Zed" << QStringList{};
}

void TestArchiveStore::searchFindsBattlesByName() {
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    TempWorkDir dir;
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    QVERIFY(store.open(dir.path()));
    // First seen at kNow and then at +60, +120 and +180 seconds.
    QVERIFY(
        store.recordBattle(battle("city1", "100", "a", 1, {{"Ann", 7, 1}, {"Bob", 8, 2}}), kNow));
    QVERIFY(store.recordBattle(battle("city1", "101", "b", 0, {{"Ann", 7, 1}, {"Анна", 3, 2}}),
                               kNow.addSecs(60)));
    QVERIFY(store.recordBattle(battle("city2", "100", "c", 0, {{"Eve", 1, 1}}), kNow.addSecs(120)));
    QVERIFY(
        store.recordBattle(battle("city1", "102", "d", 0, {{"Вася", 2, 2}}), kNow.addSecs(180)));
    QCOMPARE(keys(store.searchBattles(name)), found);
    // battles() lists newest first, and a count of 2 keeps the two newest.
    QCOMPARE(keys(store.battles()),
             (QStringList{"city1/102", "city2/100", "city1/101", "city1/100"}));
    QCOMPARE(keys(store.battles(2)), (QStringList{"city1/102", "city2/100"}));
}

void TestArchiveStore::sameLogSeenAgainUpdatesItsEntry() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    QVERIFY(store.open(dir.path()));
    // Battle 100 is seen first at kNow, then battle 200 at +30 seconds.
    QVERIFY(store.recordBattle(battle("city1", "100", "turn 1", 1, {{"Ann", 7, 1}, {"Bob", 8, 2}}),
                               kNow));
    QVERIFY(
        store.recordBattle(battle("city1", "200", "other", 0, {{"Cid", 1, 1}}), kNow.addSecs(30)));
    // The running battle's log grew: Bob left, Dan joined, the own character changed sides.
    QVERIFY(store.recordBattle(
        battle("city1", "100", "turn 1\nturn 2", 2, {{"Ann", 8, 2}, {"Dan", 4, 1}}),
        kNow.addSecs(90)));
    const QList<ArchivedBattle> all = store.battles();
    // Battle 200 stays ahead of battle 100 even though 100 was last seen at +90 seconds, so the
    // order follows the first sighting, not the last.
    QCOMPARE(keys(all), (QStringList{"city1/200", "city1/100"}));
    const ArchivedBattle& b = all[1];
    // The first sighting is kept, while the last sighting, text and own side take the newer
    // values.
    QCOMPARE(b.firstSeen, kNow);
    QCOMPARE(b.lastSeen, kNow.addSecs(90));
    QCOMPARE(b.pageText, QStringLiteral("turn 1\nturn 2"));
    QCOMPARE(b.ownSide, 2);
    // Members are replaced, not merged: Bob is gone, Dan is added and Ann has her new level and
    // side.
    QCOMPARE(b.members, (QList<TeamMember>{{"Ann", 8, 2}, {"Dan", 4, 1}}));
    QVERIFY(store.searchBattles("Bob").isEmpty());
    QCOMPARE(keys(store.searchBattles("Dan")), QStringList{"city1/100"});
    // The other battle's members are untouched.
    QCOMPARE(all[0].members, (QList<TeamMember>{{"Cid", 1, 1}}));
}

// Checks, hours before kNow: Ann online at 2400 (100 days), 192, 72 and 2, offline at 1;
// Bob online at 72 only; Dan online at 2400 only; Eve online at 2136 (89 days) only.
void TestArchiveStore::friendsHistory_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lastSeenHoursAgo"); // -1: never
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("lastSeenAfterPrune");
    // Ann: only the check at 2 hours falls inside 24 hours, since at 1 hour she was offline, which
    // gives 1. The 72 and 2 hour checks fall inside 7 days, but 192 hours is 8 days, which gives
    // 2.
    QTest::newRow("Ann") << "Ann" << 2 << 1 << 2 << 2;
    QTest::newRow("ann, other case") << "aNN" << 2 << 1 << 2 << 2;
    QTest::newRow("Bob") << "Bob" << 72 << 0 << 1 << 72;
    // Dan's only online check, 2400 hours ago, goes with pruning, while Eve's at 2136 hours stays,
    // so the cutoff lies between 89 and 100 days.
    QTest::newRow("Dan, pruned") << "Dan" << 2400 << 0 << 0 << -1;
    QTest::newRow("Eve, kept") << "Eve" << 2136 << 0 << 0 << 2136;
    // Cid was checked and never online, and Zed was never checked; both give no time and zero
    // counts.
    QTest::newRow("Cid, never online") << "Cid" << -1 << 0 << 0 << -1;
    QTest::newRow("Zed, never checked") << "Zed" << -1 << 0 << 0 << -1;
}

void TestArchiveStore::friendsHistory() {
    QFETCH(QString, name);
    QFETCH(int, lastSeenHoursAgo);
    QFETCH(int, day);
    QFETCH(int, week);
    QFETCH(int, lastSeenAfterPrune);
    TempWorkDir dir;
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    ArchiveStore store(log);
    QVERIFY(store.open(dir.path()));
    // Converts hours before kNow into a time; the 64-bit factor keeps 2400 hours of seconds from
    // overflowing.
    const auto hoursAgo = [](int h) { return kNow.addSecs(-3600LL * h); };
    QVERIFY(
        store.recordFriendsCheck({{"Ann", true}, {"Dan", true}, {"Cid", false}}, hoursAgo(2400)));
    QVERIFY(store.recordFriendsCheck({{"Eve", true}, {"Ann", false}}, hoursAgo(2136)));
    QVERIFY(store.recordFriendsCheck({{"Ann", true}, {"Bob", false}}, hoursAgo(192)));
    QVERIFY(store.recordFriendsCheck({{"Ann", true}, {"Bob", true}, {"Cid", false}}, hoursAgo(72)));
    QVERIFY(store.recordFriendsCheck({{"Ann", true}, {"Bob", false}}, hoursAgo(2)));
    QVERIFY(
        store.recordFriendsCheck({{"Ann", false}, {"Bob", false}, {"Cid", false}}, hoursAgo(1)));

    // -1 stands for never and gives a null QDateTime, which lastSeenOnline is expected to return
    // then.
    const auto expected = [&](int h) { return h < 0 ? QDateTime() : hoursAgo(h); };
    QCOMPARE(store.lastSeenOnline(name), expected(lastSeenHoursAgo));
    const OnlineCounts counts = store.onlineCounts(name, kNow);
    QCOMPARE(counts.last24h, day);
    QCOMPARE(counts.last7d, week);
    // Pruning must succeed and write no log line.
    QVERIFY(store.pruneHistory(kNow));
    QCOMPARE(store.lastSeenOnline(name), expected(lastSeenAfterPrune));
    // Pruning removes only rows far older than a week, so the 7-day count is unchanged.
    QCOMPARE(store.onlineCounts(name, kNow).last7d, week);
    QVERIFY(log.lines().isEmpty());
}

// No GUI is needed, only a core application for the SQL driver and the tests.
QTEST_GUILESS_MAIN(TestArchiveStore)
#include "tst_archivestore.moc"
