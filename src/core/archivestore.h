#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace orvix {

class DiagnosticLog;

// One character in one of a battle's two teams.
struct TeamMember {
    QString name;
    int level = 0;
    int side = 0; // 1 or 2
    bool operator==(const TeamMember&) const = default;
};

struct ArchivedBattle {
    QString server, key;
    QDateTime firstSeen, lastSeen; // UTC
    QString pageText;
    int ownSide = 0; // 0: the own character is in neither team
    QList<TeamMember> members;
};

struct OnlineCounts {
    int last24h = 0, last7d = 0;
};

// The battle archive and the friends' online history in orvix.db, an SQLite file beside
// config.ex. A file that cannot be used is moved aside and replaced; a failed write is logged
// and reported, never thrown. Each store has its own connection, for its own thread.
class ArchiveStore {
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr int kHistoryDays = 90;

    explicit ArchiveStore(DiagnosticLog& log);
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // Opens (or creates) orvix.db in folder; false when not even a fresh file could be made.
    bool open(const QString& folder);
    bool isOpen() const { return m_open; }
    QString filePath() const { return m_path; }
    static QString fileName();

    // Adds a battle, or updates its last time seen, text, own side and teams when the same
    // server and key are there already.
    bool recordBattle(const ArchivedBattle& battle, const QDateTime& seen);
    // Battles with a member of that name (case-insensitive), newest first.
    QList<ArchivedBattle> searchBattles(const QString& name) const;
    QList<ArchivedBattle> battles(int limit = -1) const;

    // One friends-online check: each name with whether it was online at that time.
    bool recordFriendsCheck(const QList<std::pair<QString, bool>>& friends, const QDateTime& at);
    // Invalid when the name was never seen online.
    QDateTime lastSeenOnline(const QString& name) const;
    // Checks that found the name online in the 24 hours and 7 days before now.
    OnlineCounts onlineCounts(const QString& name, const QDateTime& now) const;
    // Drops history older than kHistoryDays before now.
    bool pruneHistory(const QDateTime& now);

private:
    bool openFile(QString& why);
    bool usable(QString& why);
    bool migrate();
    void close();
    bool moveAside(const QString& why);
    bool fail(const QString& what, const QString& error);
    QList<ArchivedBattle> readBattles(const QString& where, const QVariantList& values,
                                      int limit) const;

    DiagnosticLog& m_log;
    QString m_connection;
    QString m_path;
    bool m_open = false;
};

} // namespace orvix
