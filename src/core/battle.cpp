/*
 * Reads a character page's link to its battle and cuts both teams out of a battle log page.
 * ReadBattleTeams trims the page to the team part and splits the first team off at "</font>", then
 * readEntries turns each part into "name [level]" entries. BattleEntryName and BattleTeamCaptions
 * work on those lists, and the captions turn on which list holds the own login.
 */
#include "core/battle.h"

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Entries "name [level]" between "<B>" and "]". Searches resume where they stopped, so a
// hostile page costs linear time. Without a "]" no entry can be whole, so reading ends there
// rather than adding an empty entry for every character left.
QStringList readEntries(QStringView s) {
    QStringList entries;
    qsizetype pos = 0, bold = -1, bracket = -1;
    while (true) {
        if (bold < pos)
            bold = s.indexOf(u"<B>", pos);
        if (bracket < pos)
            bracket = s.indexOf(u']', pos);
        if (bold < 0 || bracket < 0)
            break;
        QString entry;
        // For "<B>Ann [7]" with bold 0 and bracket 9, mid(3, 7) gives "Ann [7]"; a "]" before the
        // name can start leaves the entry empty but it is still added.
        if (bracket >= bold + 3)
            entry = s.mid(bold + 3, bracket - bold - 2).toString();
        if (const qsizetype end = entry.indexOf(u"</B>"); end >= 0)
            entry.remove(end, 4);
        entries << entry;
        // Skips the "]" and the one character after it.
        pos = bracket + 2;
    }
    return entries;
}

int findOwn(const QStringList& list, const QString& ownLogin) {
    // Levels are tried from 0 upward, so the lowest matching level is returned.
    for (int level = 0; level <= 21; ++level) {
        const QString own = ownLogin + u" ["_s + QString::number(level) + u']';
        for (const QString& entry : list)
            if (entry.compare(own, Qt::CaseInsensitive) == 0)
                return level;
    }
    return -1;
}

QString caption(const char16_t* label, const QStringList& list) {
    return QString::fromUtf16(label) + u" - ("_s + QString::number(list.size()) + u')';
}

} // namespace

BattleLink ReadBattleLink(const QString& infoPage) {
    const qsizetype i1 = infoPage.indexOf(u"Персонаж сейчас в <A"_s);
    const qsizetype i2 = infoPage.indexOf(u">поединке<"_s);
    if (i2 < 0)
        return {};
    // The reference runs from 28 characters after the link's start to 15 before ">поединке<"; a
    // gap of zero or less gives an empty reference while still reporting a battle.
    const qsizetype length = i2 - i1 - 43;
    return {true, length > 0 ? infoPage.mid(i1 + 28, length) : QString()};
}

std::optional<BattleTeams> ReadBattleTeams(QString t) {
    if (!t.contains(u"Тип боя"_s))
        return std::nullopt;
    const qsizetype n = t.indexOf(u"</HTML>"_s) + 8;
    for (const QString& cut : {u"бросили вызов друг другу"_s, u"dsc>(Бой"_s})
        if (const qsizetype at = t.indexOf(cut); at >= 0)
            t.remove(at, n);
    if (const qsizetype bold = t.indexOf(u"<B>"_s); bold > 0)
        t.remove(0, bold);
    QString first;
    // The first team keeps the text up to and including the tag's "<"; the rest resumes 10
    // characters past the tag's start.
    if (const qsizetype f = t.indexOf(u"</font>"_s); f >= 0) {
        first = t.left(f + 1);
        t.remove(0, f + 10);
    } else {
        t.remove(0, 9);
    }
    // The rest goes to list1 and the first part to list2, so list1 holds the page's second team.
    return BattleTeams{readEntries(t), readEntries(first)};
}

QString BattleEntryName(const QString& entry) {
    const qsizetype bracket = entry.indexOf(u'[');
    // left(bracket - 1) also drops the space before "[".
    return bracket <= 0 ? entry : entry.left(bracket - 1);
}

TeamCaptions BattleTeamCaptions(const QStringList& list1, const QStringList& list2,
                                const QString& ownLogin) {
    TeamCaptions c{caption(u"Команда 2:", list1), caption(u"Команда 1:", list2)};
    if (findOwn(list1, ownLogin) >= 0)
        c = {caption(u"Союзники:", list1), caption(u"Противники:", list2)};
    // Checked last, so a login found in both lists takes these captions.
    if (findOwn(list2, ownLogin) >= 0)
        c = {caption(u"Противники:", list1), caption(u"Союзники:", list2)};
    return c;
}

} // namespace orvix
