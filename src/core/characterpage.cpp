/*
 * Reads a character's information page and rewrites it for display. ReadCharacterPage checks the
 * title and reads the name. BuildBonusSummary adds ring stats, counted from ring image names on
 * the page, to values from the bonus library and renders them as HTML lines. RewriteCharacterPage
 * puts that summary before the first "<HR>" and makes root and "i" relative links absolute against
 * the main base, and InsertPhotoColumn replaces the text between the first table's end and the
 * helmet marker with a photo cell. PhotoKey reads a five-character key that follows a name in a
 * photo list.
 */
#include "core/characterpage.h"

#include <QHash>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Per-ring amounts, added once for each time the ring's image name appears; armour goes to each of
// the three zones.
struct Ring {
    const char16_t* image;
    int mani, krit, proKrit, uv, proUv, armour;
};

const Ring kRings[] = {
    {u"i/ring5.gif", 71, 0, 0, 0, 0, 0},        {u"i/ring2.gif", 52, 15, 15, 15, 15, 3},
    {u"i/ring4.gif", 18, 0, 0, 0, 0, 0},        {u"i/ring6.gif", 18, 0, 0, 0, 0, 0},
    {u"i/ring3.gif", 20, 0, 0, 0, 0, 0},        {u"i/ring1.gif", 30, 0, 5, 10, 0, 0},
    {u"i/ring7.gif", 32, 5, 5, 5, 5, 3},        {u"i/aring8.gif", 150, 0, 0, 0, 0, 0},
    {u"i/ringysmer.gif", 110, 0, 40, 40, 0, 0},
};

QString number(qint64 v) {
    return QString::number(v);
}

// Replaces every occurrence in one pass: the search goes on after each replacement, so a base
// address that itself holds the marker can't make it run for ever, and a big page is copied
// once rather than once per address.
void replaceEach(QString& t, const QString& marker, const QString& replacement) {
    qsizetype at = t.indexOf(marker);
    if (at < 0)
        return;
    QString out;
    // Only a capacity hint, one eighth of headroom for longer replacements; the output grows past
    // it when needed.
    out.reserve(t.size() + t.size() / 8);
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(t).mid(from, at - from);
        out += replacement;
        // The search resumes in the original text after the marker, so inserted text is never
        // searched again.
        from = at + marker.size();
        at = t.indexOf(marker, from);
    }
    out += QStringView(t).mid(from);
    t = std::move(out);
}

} // namespace

CharacterPageInfo ReadCharacterPage(const QString& html) {
    const qsizetype title = html.indexOf(u"<TITLE>Информация о"_s);
    if (title < 0)
        return {};
    CharacterPageInfo info;
    info.characterPage = true;
    const qsizetype end = html.indexOf(u"</TITLE>"_s);
    // The name starts 20 characters after the title marker and ends at "</TITLE>"; a shorter title
    // leaves it empty.
    if (const qsizetype length = end - title - 20; length > 0)
        info.name = html.mid(title + 20, length);
    info.enhanced = html.contains(u"Сила удара:"_s);
    return info;
}

QString BuildBonusSummary(const QString& page, const BonusLibrary& library) {
    QHash<QString, qint64> v;
    for (const char* key : kBonusKeys)
        v.insert(QString::fromLatin1(key), library ? library(key) : 0);
    for (const Ring& ring : kRings) {
        // Two "i/ring2.gif" on the page add 104 to mani, 30 to each of the four modifiers and 6 to
        // each armour zone.
        const qint64 n = page.count(QString::fromUtf16(ring.image));
        v[u"mani"_s] += n * ring.mani;
        v[u"mf_krit"_s] += n * ring.krit;
        v[u"mf_pro_krit"_s] += n * ring.proKrit;
        v[u"mf_uv"_s] += n * ring.uv;
        v[u"mf_pro_uv"_s] += n * ring.proUv;
        for (const QString& zone : {u"br_gol"_s, u"br_korp"_s, u"br_nog"_s})
            v[zone] += n * ring.armour;
    }
    const qint64 low = v[u"pov_min"_s] + v[u"si_min"_s];
    const qint64 high = v[u"pov_max"_s] + v[u"si_max"_s];
    // The artefact note is shown only when "art" is exactly 1.
    const QString artefacts = v[u"art"_s] == 1 ? u" + артефакты!"_s : QString();

    QString out = u"<HR size=\"1\">"_s;
    if (v[u"mani"_s] != 0)
        out += u"Одет на сумму: "_s + number(v[u"mani"_s]) + artefacts + u"<br>"_s;
    // The strike range is always written, even at 0-0; every other line appears only when nonzero.
    out += u"Сила удара: "_s + number(low) + u'-' + number(high);
    if (v[u"br_gol"_s] != 0 || v[u"br_korp"_s] != 0 || v[u"br_nog"_s] != 0)
        out += u"<br>Броня: "_s + number(v[u"br_gol"_s]) + u'/' + number(v[u"br_korp"_s]) + u'/' +
               number(v[u"br_nog"_s]);
    const struct {
        const char16_t* label;
        const char16_t* key;
    } modifiers[] = {{u"Мф. критического удара: ", u"mf_krit"},
                     {u"Мф. против критического удара: ", u"mf_pro_krit"},
                     {u"Мф. увертывания: ", u"mf_uv"},
                     {u"Мф. против увертывания: ", u"mf_pro_uv"}},
      skills[] = {{u"Мастерство владения мечами: ", u"um_asword"},
                  {u"Мастерство владения ножами, кастетами: ", u"um_knife"},
                  {u"Мастерство владения дубинами, булавами: ", u"um_dubina"},
                  {u"Мастерство владения топорами, секирами: ", u"um_axe"}};
    for (const auto& m : modifiers)
        if (const qint64 value = v[QString::fromUtf16(m.key)]; value != 0)
            out += u"<br>"_s + QString::fromUtf16(m.label) + number(value) + u" %"_s;
    for (const auto& s : skills)
        if (const qint64 value = v[QString::fromUtf16(s.key)]; value != 0)
            out += u"<br>"_s + QString::fromUtf16(s.label) + u"+ "_s + number(value);
    return out;
}

QString PhotoKey(const QString& photoList, const QString& name) {
    if (name.isEmpty())
        return {};
    const qsizetype at = photoList.indexOf(name);
    if (at < 0)
        return {};
    // Takes the five characters after the name's first case-sensitive match and one separator; a
    // match near the end gives fewer.
    return photoList.mid(at + name.size() + 1, 5);
}

QString RewriteCharacterPage(QString t, const QString& summary, const QString& mainBase) {
    if (const qsizetype rule = t.indexOf(u"<HR>"_s); rule >= 0)
        t.insert(rule, summary);
    const QString hostOnly = mainBase.endsWith(u'/') ? mainBase.chopped(1) : mainBase;
    // Links get the base without its trailing slash, so "href=\"/x" never gains a double slash.
    replaceEach(t, u"href=\"/"_s, u"href=\""_s + hostOnly + u'/');
    replaceEach(t, u"src=\"/"_s, u"src=\""_s + mainBase);
    replaceEach(t, u"src=\"i"_s, u"src=\""_s + mainBase + u'i');
    if (const qsizetype css = t.indexOf(u"href=\"i/main.css\""_s); css >= 0)
        t.insert(css + 6, mainBase);
    if (const qsizetype br = t.indexOf(u"<BR>\r\n<HR>"_s); br >= 0)
        t.remove(br, 10);
    return t;
}

QString InsertPhotoColumn(QString t, const QString& photo) {
    const qsizetype tableEnd = t.indexOf(u"</TBODY></TABLE>"_s);
    if (tableEnd < 0)
        return t;
    const qsizetype from = tableEnd + 16;
    const qsizetype helmet = t.indexOf(u"<!--шлем-->"_s);
    // The helmet marker must not come before the table end; otherwise the page is returned
    // unchanged.
    if (helmet < from)
        return t;
    t.remove(from, helmet - from);
    t.insert(from, u"</TD><TD vAlign=top>"_s + photo +
                       u"</TD><TD vAlign=top width=62><TABLE cellSpacing=0 cellPadding=0 "
                       u"width=\"100%\" border=0><TBODY><TR>"_s);
    return t;
}

} // namespace orvix
