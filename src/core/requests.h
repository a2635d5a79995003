#pragma once

#include "core/backpack.h"
#include "core/battlelog.h"
#include "core/hosts.h"

#include <QString>
#include <QStringList>

// Every address and form body the program sends to the game and the outside services. Text a
// person typed or a page supplied (names, passwords, chat text, the colour) is escaped so it
// can't change the request's structure; cache-busters and the program's own parts go as they
// are. An address "relative" here is resolved against the page in the frame it is loaded into.
namespace orvix {

// A form post: the page on the server base it goes to, and its body.
struct PagePost {
    QString page;
    QString body;
};

// --- Login, always on the main server.
QString LoginAddress(const QString& mainBase);
QString LoginBody(const QString& login, const QString& password);

// --- Moving about (frame "main"), relative.
PagePost CityLevelPost(int level, const QString& cacheBuster);
QString CityLevelAddress(int level, const QString& cacheBuster);
QString ReturnAddress();
PagePost ReturnPost();
PagePost SquarePost(const QString& cacheBuster);
QString BattleAddress();
PagePost BattlePost(const QString& cacheBuster);

// --- Chat: the refresh of the frame "online" (relative) and a chat line.
QString ChatRefreshAddress(const QString& cacheBuster);
QString ChatAddress(const QString& serverBase, const QString& color, const QString& text,
                    const QString& suffix);

// --- Equipment.
QString TakeOffAddress(const QString& slotCode, const QString& cacheBuster);
QString TakeOffAllAddress();
QString BackpackAddress(const QString& serverBase, const QString& cacheBuster);
// A row's put-on address, relative, with the cache-buster of reading time...
QString PutOnAddress(const BackpackReading::Item& item, const QString& cacheBuster);
// ...and the request sent on the click, with a second one.
QString PutOnRequest(const QString& serverBase, const QString& putOnAddress,
                     const QString& cacheBuster);

// --- Character pages and battle logs.
QString InfoAddress(const QString& serverBase, const QString& login);
// A log reference as the game's pages give it, relative to the server.
QString BattleLogPageAddress(const QString& serverBase, const QString& logRef);

// --- The makers' site.
// The friends-online request for the names of the slots (empty slots skipped): each name ends
// in an encoded CR LF, blanks become "+", and the cache-buster stands bare after the last "&".
QString FriendsOnlineAddress(const QString& makersBase, const QStringList& slotNames,
                             const QString& cacheBuster);
QString PhotoListAddress(const QString& makersBase);
QString PhotoAddress(const QString& makersBase, const QString& key);

// --- Battle-log analysers.
// The address heads that mark an outside analyser's page.
QString VelnarAnalyserHead(const Hosts& hosts);
QString ShAnalyserHead(const Hosts& hosts);
// A game server's log page with and without its "log=" key.
QString LogsQueryHead(const QString& host);
QString LogsKeyHead(const QString& host);
// Where W2 goes instead of the log, or empty to stay.
QString AnalyserAddress(const BattleLogAddress& log, Analyser analyser, const Hosts& hosts);
// The battle chat's log link: the analyser's page for a log reference relative to the server.
QString BattleLogLinkAddress(const QString& serverBase, const QString& logRef, Analyser analyser,
                             const Hosts& hosts);

// --- The information menu's fixed pages.
enum class InfoPage {
    ForumHalden,
    ForumYsmer,
    ForumKrall,
    ForumBruvik,
    ForumOrvix,
    ShopHalden,
    ShopYsmer,
    ShopKrall,
    ShopBruvik,
    NewsPellum,
    Encyclopedia,
    ExperienceTable,
};
// Looked up when asked, so a changed host name is followed.
QString InfoPageAddress(InfoPage page, const Hosts& hosts);

} // namespace orvix
