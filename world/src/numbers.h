#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The numbers of items and characters that the makers' helper library reads
// off a character's card, and what it must make of them. The world works the
// totals out from its own data, so a test can hold the library's reading of
// the page against them.
namespace world {

// One field of a record: a key of the library ("mani", "br_gol"...) or
// "sila", the character's strength.
struct Stat {
    std::string_view name;
    int value = 0;
};
using Stats = std::vector<Stat>;

// The keys the client asks the library for, in its order.
const std::vector<std::string_view>& libraryKeys();

// What the library returns for each key, in the order of libraryKeys(), for
// a page carrying these records.
std::vector<std::pair<std::string_view, long long>>
libraryValues(const std::vector<const Stats*>& records);

// "<!--numira:KIND name=value ...-->"; KIND is "item" or "char".
std::string numiraRecord(std::string_view kind, const Stats& stats);

} // namespace world
