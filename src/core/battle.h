#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvix {

// What the character's information page says about a battle it is in.
struct BattleLink {
    bool inBattle = false;
    QString logRef; // the log page, relative to the server base; may be empty
};
BattleLink ReadBattleLink(const QString& infoPage);

// Both teams cut out of a battle log page: list1 gets the page's second team, list2 its first.
struct BattleTeams {
    QStringList list1, list2;
};
// nullopt for a page that is no battle log (no "Тип боя").
std::optional<BattleTeams> ReadBattleTeams(QString page);

// "Ann [7]" gives "Ann"; an entry without "[", or starting with it, is its own name.
QString BattleEntryName(const QString& entry);

// The two group boxes' captions, the own side found case-insensitively at levels 0 to 21.
struct TeamCaptions {
    QString box15, box16;
};
TeamCaptions BattleTeamCaptions(const QStringList& list1, const QStringList& list2,
                                const QString& ownLogin);

} // namespace orvix
