/*
 * Keeps the battle archive and the friends' online history in one SQLite file through a named Qt
 * SQL connection. open() opens the file, checks it and brings its schema up to kSchemaVersion. A
 * file that cannot be opened or fails the check is renamed aside together with its WAL and SHM
 * files, and a new one is started. Each write runs in one transaction, and fail() rolls it back
 * and logs the error. While the store is not open, every read returns empty and every write
 * returns false. Each name is stored with a case-folded copy, which the searches match against.
 */
#include "core/archivestore.h"

#include "core/diagnosticlog.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Qt registers connections by name for the whole process, so each store takes its own number from
// this counter.
QAtomicInt g_connections;

qint64 toMs(const QDateTime& t) {
    return t.toMSecsSinceEpoch();
}

// Times are stored as milliseconds since the epoch and read back as UTC.
QDateTime fromMs(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Names are searched without regard to case, Cyrillic included (SQLite folds ASCII only).
QString fold(const QString& name) {
    // Trims as well as folds, so " Name " and "name" match.
    return name.trimmed().toCaseFolded();
}

// Each step takes the schema from the version before it to its own number.
const QList<QStringList>& migrations() {
    // migrate() runs the step at index v to take a file from version v to v+1, so a new step goes
    // at the end and the steps before it stay as they are.
    static const QList<QStringList> steps = {
        // 1: the battles and their teams
        {u"CREATE TABLE battles (id INTEGER PRIMARY KEY, server TEXT NOT NULL, key TEXT NOT NULL, "
         u"first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, page_text TEXT NOT NULL, "
         u"own_side INTEGER NOT NULL DEFAULT 0, UNIQUE (server, key))"_s,
         u"CREATE TABLE battle_members (battle_id INTEGER NOT NULL REFERENCES battles(id) "
         u"ON DELETE CASCADE, name TEXT NOT NULL, name_fold TEXT NOT NULL, "
         u"level INTEGER NOT NULL, side INTEGER NOT NULL)"_s},
        // 2: the friends' online history, and the indexes of the searches
        {u"CREATE TABLE friend_history (name TEXT NOT NULL, name_fold TEXT NOT NULL, "
         u"time INTEGER NOT NULL, online INTEGER NOT NULL)"_s,
         u"CREATE INDEX members_by_name ON battle_members (name_fold)"_s,
         u"CREATE INDEX members_by_battle ON battle_members (battle_id)"_s,
         u"CREATE INDEX battles_by_time ON battles (first_seen)"_s,
         u"CREATE INDEX history_by_name ON friend_history (name_fold, time)"_s,
         u"CREATE INDEX history_by_time ON friend_history (time)"_s},
    };
    return steps;
}

} // namespace

ArchiveStore::ArchiveStore(DiagnosticLog& log)
    : m_log(log), m_connection(u"orvix-archive-%1"_s.arg(g_connections.fetchAndAddRelaxed(1))) {}

ArchiveStore::~ArchiveStore() {
    close();
}

QString ArchiveStore::fileName() {
    return u"orvix.db"_s;
}

// Can be called twice or before any open. The handle from database() is a temporary that is gone
// by the next statement, so removeDatabase sees no live copy in this scope.
void ArchiveStore::close() {
    m_open = false;
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool ArchiveStore::open(const QString& folder) {
    close();
    m_path = QDir(folder).filePath(fileName());
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s)) {
        m_log.LogError(u"Архив %1 не открыт: нет драйвера SQLite (QSQLITE)"_s.arg(fileName()));
        return false;
    }
    QString why;
    // A failure with a reason (the file did not open or failed the check) moves the file aside and
    // tries once more. An empty reason means migrate() refused or failed and has logged why, so
    // the file is left where it is.
    if (openFile(why))
        return true;
    if (why.isEmpty() || !moveAside(why))
        return false;
    if (openFile(why))
        return true;
    m_log.LogError(u"Архив %1: новый не создан: %2"_s.arg(fileName(), why));
    return false;
}

bool ArchiveStore::openFile(QString& why) {
    why.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        db.setDatabaseName(m_path);
        // A lock held elsewhere is waited on for up to 5000 ms before a statement fails.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open())
            why = db.lastError().text();
    }
    if (why.isEmpty() && usable(why) && migrate()) {
        m_open = true;
        return true;
    }
    // With no reason, migrate() has logged why: a newer or unwritable file stays as it is.
    close();
    return false;
}

bool ArchiveStore::usable(QString& why) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // A file SQLite cannot read fails here, and its error becomes the reason that sends it aside.
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next()) {
        why = q.lastError().text();
        return false;
    }
    if (!q.exec(u"PRAGMA quick_check"_s) || !q.next()) {
        why = q.lastError().text();
        return false;
    }
    // quick_check gives the single row "ok" when it finds nothing wrong.
    if (q.value(0).toString() != u"ok"_s) {
        // The check lists every damaged page; the log line keeps the start.
        why = q.value(0).toString().simplified().left(200);
        return false;
    }
    return true;
}

bool ArchiveStore::migrate() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next())
        return fail(u"версия"_s, q.lastError().text());
    const int version = q.value(0).toInt();
    // Returns false with no reason, so open() leaves a file from a newer program untouched.
    if (version > kSchemaVersion) {
        m_log.LogError(u"Архив %1 из более новой версии программы (схема %2), не открыт"_s.arg(
            fileName(), QString::number(version)));
        return false;
    }
    if (!q.exec(u"PRAGMA journal_mode=WAL"_s) || !q.next() ||
        q.value(0).toString().compare(u"wal"_s, Qt::CaseInsensitive) != 0)
        return fail(u"журнал WAL"_s, q.lastError().text());
    // With WAL a commit is safe from corruption without its own sync; a power cut may lose the
    // last few entries, which the archive can bear.
    q.exec(u"PRAGMA synchronous = NORMAL"_s);
    // Version 0 runs steps 1 and 2, and version 1 runs step 2 only. If step 2 fails, its tables
    // and its version are rolled back together, and the file stays at 1 for the next open.
    for (int v = version; v < kSchemaVersion; ++v) {
        if (!db.transaction())
            return fail(u"схема %1"_s.arg(v + 1), db.lastError().text());
        for (const QString& sql : migrations().at(v)) {
            if (!q.exec(sql))
                return fail(u"схема %1"_s.arg(v + 1), q.lastError().text());
        }
        // The version moves in the same transaction as the tables.
        if (!q.exec(u"PRAGMA user_version = %1"_s.arg(v + 1)))
            return fail(u"схема %1"_s.arg(v + 1), q.lastError().text());
        if (!db.commit())
            return fail(u"схема %1"_s.arg(v + 1), db.lastError().text());
    }
    return true;
}

// The broken file gets a time stamp, with "-2", "-3" and so on added while that name is taken.
bool ArchiveStore::moveAside(const QString& why) {
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = m_path + u".broken-"_s + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + u".broken-"_s + stamp + u'-' + QString::number(n);
    bool moved = QFile::rename(m_path, aside);
    // The journal files move with the database so the new file does not start next to the old
    // one's journal. moved stays true only if every rename succeeded.
    for (const QString& suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(m_path + suffix))
            moved = QFile::rename(m_path + suffix, aside + suffix) && moved;
    }
    if (moved)
        m_log.LogError(u"Архив %1 не открылся (%2): отложен как %3, начат новый"_s.arg(
            fileName(), why, QFileInfo(aside).fileName()));
    else
        m_log.LogError(u"Архив %1 не открылся (%2) и не отложен в сторону"_s.arg(fileName(), why));
    return moved;
}

// Rolls back whatever transaction the caller opened and returns false, so a caller can return its
// result directly.
bool ArchiveStore::fail(const QString& what, const QString& error) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.rollback();
    m_log.LogError(u"Архив %1: не записано (%2): %3"_s.arg(fileName(), what, error));
    return false;
}

// Inserts or updates by (server, key). A battle seen before keeps first_seen, gets the new
// last_seen, text and side, and has its whole member list replaced. A new battle gets first_seen
// equal to last_seen. Everything happens in one transaction, so a reader never finds a battle
// without its members.
bool ArchiveStore::recordBattle(const ArchivedBattle& battle, const QDateTime& seen) {
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = u"бой %1"_s.arg(battle.key);
    if (!db.transaction())
        return fail(what, db.lastError().text());
    QSqlQuery q(db);
    q.prepare(u"SELECT id FROM battles WHERE server = ? AND key = ?"_s);
    q.addBindValue(battle.server);
    q.addBindValue(battle.key);
    if (!q.exec())
        return fail(what, q.lastError().text());
    qint64 id = -1;
    if (q.next()) {
        id = q.value(0).toLongLong();
        // Releases the SELECT's result before the same query object is prepared again.
        q.finish();
        q.prepare(u"UPDATE battles SET last_seen = ?, page_text = ?, own_side = ? WHERE id = ?"_s);
        q.addBindValue(toMs(seen));
        q.addBindValue(battle.pageText);
        q.addBindValue(battle.ownSide);
        q.addBindValue(id);
        if (!q.exec())
            return fail(what, q.lastError().text());
        q.prepare(u"DELETE FROM battle_members WHERE battle_id = ?"_s);
        q.addBindValue(id);
        if (!q.exec())
            return fail(what, q.lastError().text());
    } else {
        q.finish();
        q.prepare(u"INSERT INTO battles (server, key, first_seen, last_seen, page_text, own_side) "
                  u"VALUES (?, ?, ?, ?, ?, ?)"_s);
        q.addBindValue(battle.server);
        q.addBindValue(battle.key);
        q.addBindValue(toMs(seen));
        q.addBindValue(toMs(seen));
        q.addBindValue(battle.pageText);
        q.addBindValue(battle.ownSide);
        if (!q.exec())
            return fail(what, q.lastError().text());
        id = q.lastInsertId().toLongLong();
    }
    q.prepare(u"INSERT INTO battle_members (battle_id, name, name_fold, level, side) "
              u"VALUES (?, ?, ?, ?, ?)"_s);
    for (const TeamMember& m : battle.members) {
        q.addBindValue(id);
        q.addBindValue(m.name);
        q.addBindValue(fold(m.name));
        q.addBindValue(m.level);
        q.addBindValue(m.side);
        if (!q.exec())
            return fail(what, q.lastError().text());
    }
    if (!db.commit())
        return fail(what, db.lastError().text());
    return true;
}

// where is spliced into the SQL as text and its values are bound ahead of the limit. The newest
// first_seen comes first, with id breaking ties.
QList<ArchivedBattle> ArchiveStore::readBattles(const QString& where, const QVariantList& values,
                                                int limit) const {
    QList<ArchivedBattle> out;
    if (!m_open)
        return out;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        u"SELECT id, server, key, first_seen, last_seen, page_text, own_side FROM battles "_s +
        where + u" ORDER BY first_seen DESC, id DESC LIMIT ?"_s);
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(limit);
    if (!q.exec()) {
        m_log.LogError(u"Архив %1: не прочитан: %2"_s.arg(fileName(), q.lastError().text()));
        return out;
    }
    QList<qint64> ids;
    while (q.next()) {
        ids << q.value(0).toLongLong();
        // Filled in column order, with members left empty for the second query.
        out.append({q.value(1).toString(),
                    q.value(2).toString(),
                    fromMs(q.value(3).toLongLong()),
                    fromMs(q.value(4).toLongLong()),
                    q.value(5).toString(),
                    q.value(6).toInt(),
                    {}});
    }
    QSqlQuery m(db);
    m.setForwardOnly(true);
    m.prepare(u"SELECT name, level, side FROM battle_members WHERE battle_id = ? ORDER BY rowid"_s);
    // Members come in insertion order (rowid). A battle whose member query fails keeps an empty
    // list and the rest are still read.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        m.addBindValue(ids[i]);
        if (!m.exec())
            continue;
        while (m.next())
            out[i].members.append({m.value(0).toString(), m.value(1).toInt(), m.value(2).toInt()});
    }
    return out;
}

// A limit of -1 means no limit in SQLite, so every battle the name took part in is returned.
QList<ArchivedBattle> ArchiveStore::searchBattles(const QString& name) const {
    return readBattles(u"WHERE id IN (SELECT battle_id FROM battle_members WHERE name_fold = ?)"_s,
                       {fold(name)}, -1);
}

QList<ArchivedBattle> ArchiveStore::battles(int limit) const {
    return readBattles({}, {}, limit);
}

bool ArchiveStore::recordFriendsCheck(const QList<std::pair<QString, bool>>& friends,
                                      const QDateTime& at) {
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = u"проверка знакомых"_s;
    if (!db.transaction())
        return fail(what, db.lastError().text());
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO friend_history (name, name_fold, time, online) VALUES (?, ?, ?, ?)"_s);
    for (const auto& [name, online] : friends) {
        q.addBindValue(name);
        q.addBindValue(fold(name));
        q.addBindValue(toMs(at));
        q.addBindValue(online ? 1 : 0);
        if (!q.exec())
            return fail(what, q.lastError().text());
    }
    if (!db.commit())
        return fail(what, db.lastError().text());
    return true;
}

QDateTime ArchiveStore::lastSeenOnline(const QString& name) const {
    if (!m_open)
        return {};
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(u"SELECT MAX(time) FROM friend_history WHERE name_fold = ? AND online = 1"_s);
    q.addBindValue(fold(name));
    // MAX over no rows is NULL, which gives an invalid QDateTime rather than the epoch.
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return {};
    return fromMs(q.value(0).toLongLong());
}

OnlineCounts ArchiveStore::onlineCounts(const QString& name, const QDateTime& now) const {
    if (!m_open)
        return {};
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The bound values follow the placeholders: day start, name, week start, now. The first count
    // is the online checks of the last 24 hours and the second those of the last 7 days. Rows
    // stamped after now are counted in neither.
    q.prepare(u"SELECT COUNT(CASE WHEN time > ? THEN 1 END), COUNT(*) FROM friend_history "
              u"WHERE name_fold = ? AND online = 1 AND time > ? AND time <= ?"_s);
    q.addBindValue(toMs(now.addDays(-1)));
    q.addBindValue(fold(name));
    q.addBindValue(toMs(now.addDays(-7)));
    q.addBindValue(toMs(now));
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

bool ArchiveStore::pruneHistory(const QDateTime& now) {
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = u"очистка истории"_s;
    if (!db.transaction())
        return fail(what, db.lastError().text());
    QSqlQuery q(db);
    q.prepare(u"DELETE FROM friend_history WHERE time < ?"_s);
    // Removes every check older than kHistoryDays before now, whether online or not.
    q.addBindValue(toMs(now.addDays(-kHistoryDays)));
    if (!q.exec())
        return fail(what, q.lastError().text());
    if (!db.commit())
        return fail(what, db.lastError().text());
    return true;
}

} // namespace orvix
