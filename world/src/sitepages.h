#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Pages of the hosts outside the game: the makers' site, the outside forum
// and the log site. UTF-8 here, Windows-1251 on the wire, like the game's.
namespace world::sitepages {

// A plain page: the title, a heading that repeats it, the text (HTML).
std::string simple(std::string_view title, std::string_view text);

// The friends-online answer: one "NAME =y" or "NAME =n" line per name, in
// the order asked. `refusal`, when not empty, stands instead of the lines.
std::string friendsOnline(const std::vector<std::pair<std::string, bool>>& names,
                          std::string_view refusal);

std::string experienceTable();

// An outside analyser's reading of a battle log. The members are written
// "Name [level]" (UTF-8); `teams` is null when the log isn't one the world
// knows. `notes` (HTML) are the service's own options.
struct TeamLines {
    std::vector<std::string> first, second;
};
std::string logAnalysis(std::string_view service, std::string_view logAddress,
                        const TeamLines* teams, std::string_view notes);

// A photo page: only the picture and its caption, since the client puts the
// whole page into a table cell of the character's card.
std::string photo(std::string_view pictureAddress, std::string_view name);

} // namespace world::sitepages
