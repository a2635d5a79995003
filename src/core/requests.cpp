/*
 * Builds the address strings and form bodies the program sends by joining a base, a page, fixed
 * query parts, user text escaped through EscapeUserText, and a cache-buster that is appended as it
 * is. Functions that take a server base return full addresses; the rest return paths that the
 * loading frame resolves. The analyser functions put the host heads from Hosts in front of a
 * BattleLogAddress's base and key. For Tarvo, BattleLogLinkAddress first parses the log reference
 * with FindBattleLog and then goes through AnalyserAddress. Cache-busters, slot codes, item fields
 * and log references are never escaped here, so callers must pass them ready for the wire.
 */
#include "core/requests.h"

#include "core/formtext.h"

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

QString site(const QString& host, QStringView path) {
    return u"http://"_s + host + path.toString();
}

} // namespace

QString LoginAddress(const QString& mainBase) {
    return mainBase + u"enter.pl"_s;
}

// The login is escaped once and used twice, for login and lastlogin. A "&" in either the login or
// the password is escaped, so it cannot start a field of its own.
QString LoginBody(const QString& login, const QString& password) {
    const QString l = EscapeUserText(login);
    return u"login="_s + l + u"&psw="_s + EscapeUserText(password) + u"&enter=Зайти&lastlogin="_s +
           l;
}

// The level fills the %1 in the field name, and the cache-buster follows at once as that field's
// value. For example, level 3 gives "setch=799&level3=" followed by the cache-buster.
PagePost CityLevelPost(int level, const QString& cacheBuster) {
    return {u"city.pl"_s, u"setch=799&level%1="_s.arg(level) + cacheBuster};
}

// The GET form of CityLevelPost uses the same level field but has no setch field.
QString CityLevelAddress(int level, const QString& cacheBuster) {
    return u"city.pl?level%1="_s.arg(level) + cacheBuster;
}

QString ReturnAddress() {
    return u"main.pl?top=Вернуться"_s;
}

PagePost ReturnPost() {
    return {u"main.pl"_s, u"top=Вернуться"_s};
}

PagePost SquarePost(const QString& cacheBuster) {
    return {u"main.pl"_s, u"setch=190&level100="_s + cacheBuster};
}

QString BattleAddress() {
    return u"battle.pl"_s;
}

PagePost BattlePost(const QString& cacheBuster) {
    return {u"battle.pl"_s, u"battle="_s + cacheBuster};
}

// The cache-buster follows the last "&" as a bare parameter of its own.
QString ChatRefreshAddress(const QString& cacheBuster) {
    return u"ch.pl?online=1&n=&"_s + cacheBuster;
}

// Only color and text are escaped; serverBase and suffix are joined as given.
QString ChatAddress(const QString& serverBase, const QString& color, const QString& text,
                    const QString& suffix) {
    return serverBase + u"ch.pl?color="_s + EscapeUserText(color) + u"&sys=&om=&lid=&text="_s +
           EscapeUserText(text) + suffix;
}

// The slot code follows a literal "w", so code "3" gives "setdown=w3".
QString TakeOffAddress(const QString& slotCode, const QString& cacheBuster) {
    return u"main.pl?setdown=w"_s + slotCode + u'&' + cacheBuster;
}

QString TakeOffAllAddress() {
    return u"main.pl?setdown=all"_s;
}

QString BackpackAddress(const QString& serverBase, const QString& cacheBuster) {
    return serverBase + u"main.pl?edit=1&"_s + cacheBuster;
}

// item.id and item.number are inserted unescaped, and the cache-buster becomes the value of tmp.
QString PutOnAddress(const BackpackReading::Item& item, const QString& cacheBuster) {
    return u"main.pl?set="_s + item.id + u"&n="_s + item.number + u"&tmp="_s + cacheBuster;
}

QString PutOnRequest(const QString& serverBase, const QString& putOnAddress,
                     const QString& cacheBuster) {
    // A second cache-buster is added after the stored relative address, so each click sends a
    // request that differs from the one read with the backpack.
    return serverBase + putOnAddress + u'&' + cacheBuster;
}

QString InfoAddress(const QString& serverBase, const QString& login) {
    return serverBase + u"inf.pl?login="_s + EscapeUserText(login);
}

QString BattleLogPageAddress(const QString& serverBase, const QString& logRef) {
    return serverBase + logRef;
}

QString FriendsOnlineAddress(const QString& makersBase, const QStringList& slotNames,
                             const QString& cacheBuster) {
    QString list;
    // Empty slot names are skipped, so a list with nothing but empty names gives an empty text
    // value.
    for (const QString& name : slotNames)
        if (!name.isEmpty())
            list += EscapeUserText(name) + u"%0D%0A"_s;
    // This runs after escaping, so it changes only the blanks that EscapeUserText left in place;
    // the "%0D%0A" separators contain no blanks.
    list.replace(u' ', u'+');
    return makersBase + u"cgi-bin/orvix/login.pl?login1=qvk&text="_s + list + u'&' + cacheBuster;
}

QString PhotoListAddress(const QString& makersBase) {
    return makersBase + u"orvix/foto/all2.htm"_s;
}

QString PhotoAddress(const QString& makersBase, const QString& key) {
    return makersBase + u"orvix/foto/"_s + key + u".htm"_s;
}

QString VelnarAnalyserHead(const Hosts& hosts) {
    return site(hosts.velnar, u"/cgi-bin/analizator.pl?Log=");
}

QString ShAnalyserHead(const Hosts& hosts) {
    return site(hosts.sh, u"/logs/?tarvourl=");
}

QString LogsQueryHead(const QString& host) {
    return site(host, u"/logs.pl?");
}

QString LogsKeyHead(const QString& host) {
    return site(host, u"/logs.pl?log=");
}

// An unfound log gives an empty string. Velnar and SH put the log's base and key behind their host
// head, while Tarvo adds "analiz=" and the key to the log's own base.
QString AnalyserAddress(const BattleLogAddress& log, Analyser analyser, const Hosts& hosts) {
    if (!log.found())
        return {};
    switch (analyser) {
    case Analyser::Velnar:
        return VelnarAnalyserHead(hosts) + log.base + u"log="_s + log.key +
               u"&Score=on&Graph=on&GraphType=1"_s;
    case Analyser::SH:
        return ShAnalyserHead(hosts) + log.base + u"log="_s + log.key;
    case Analyser::Tarvo:
        return log.base + u"analiz="_s + log.key;
    case Analyser::None:
    case Analyser::Plain:
        break;
    }
    // Reached for None and Plain, and for any value outside the enum.
    return {};
}

// Unlike AnalyserAddress, Plain here returns the server's log page itself. Tarvo needs the log
// key, so the full reference is parsed first; if no log is found, the result is empty.
QString BattleLogLinkAddress(const QString& serverBase, const QString& logRef, Analyser analyser,
                             const Hosts& hosts) {
    switch (analyser) {
    case Analyser::Velnar:
        return VelnarAnalyserHead(hosts) + serverBase + logRef +
               u"&Score=on&Graph=on&GraphType=1"_s;
    case Analyser::SH:
        return ShAnalyserHead(hosts) + serverBase + logRef;
    case Analyser::Plain:
        return serverBase + logRef;
    case Analyser::Tarvo:
        return AnalyserAddress(FindBattleLog(serverBase + logRef, hosts), analyser, hosts);
    case Analyser::None:
        break;
    }
    return {};
}

// The hosts are read on each call. Any value outside the enum gives an empty string.
QString InfoPageAddress(InfoPage page, const Hosts& hosts) {
    switch (page) {
    case InfoPage::ForumHalden:
        return site(hosts.main, u"/forum/");
    case InfoPage::ForumYsmer:
        return site(hosts.ysmer, u"/forum/");
    case InfoPage::ForumKrall:
        return site(hosts.krall, u"/forum/");
    case InfoPage::ForumBruvik:
        return site(hosts.bruvik, u"/forum/");
    case InfoPage::ForumOrvix:
        return site(hosts.forum, u"/forumdisplay.php?&forumid=7");
    case InfoPage::ShopHalden:
        return site(hosts.makers, u"/tarvo/shops/haldenc-knifes.shtml");
    case InfoPage::ShopYsmer:
        return site(hosts.makers, u"/tarvo/shops/yc-knifes.shtml");
    case InfoPage::ShopKrall:
        return site(hosts.makers, u"/tarvo/shops/krallc-knifes.shtml");
    case InfoPage::ShopBruvik:
        return site(hosts.makers, u"/tarvo/shops/bruvikc-knifes.shtml");
    case InfoPage::NewsPellum:
        return site(hosts.makers, u"/tarvo/news/");
    case InfoPage::Encyclopedia:
        return site(hosts.makers, u"/tarvo/enc/");
    case InfoPage::ExperienceTable:
        return site(hosts.sh, u"/table/");
    }
    return {};
}

} // namespace orvix
