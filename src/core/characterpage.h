#pragma once

#include <QString>

#include <array>
#include <functional>

namespace orvix {

// The quantities the summary asks the makers' library for, in the order it asks.
inline constexpr std::array<const char*, 17> kBonusKeys = {
    "mani",    "mf_krit", "mf_pro_krit", "mf_uv",  "mf_pro_uv", "br_gol",
    "br_korp", "br_nog",  "um_knife",    "um_axe", "um_dubina", "um_asword",
    "pov_min", "pov_max", "art",         "si_min", "si_max"};

struct CharacterPageInfo {
    bool characterPage = false;
    QString name;          // from the title
    bool enhanced = false; // carries the summary's "Сила удара:"
};
CharacterPageInfo ReadCharacterPage(const QString& html);

// The library's value of one key for the page the summary is built for.
using BonusLibrary = std::function<qint64(const char* key)>;

// The block in front of the first "<HR>": cost, strike power, armour, modifiers and skills,
// the library's values plus the fixed bonuses of the rings shown on the page.
QString BuildBonusSummary(const QString& page, const BonusLibrary& library);

// The five characters after the name's first occurrence and one separator; empty when the
// name (never an empty one) is not in the list.
QString PhotoKey(const QString& photoList, const QString& name);

// The summary in front of the first "<HR>", the page's relative links, images and style sheet
// made absolute against the main server, and the first "<BR>" right before an "<HR>" removed.
QString RewriteCharacterPage(QString page, const QString& summary, const QString& mainBase);

// The photo in a column of its own between the layout table's end and the helmet mark. A page
// without both marks in that order is left as it is.
QString InsertPhotoColumn(QString page, const QString& photo);

} // namespace orvix
