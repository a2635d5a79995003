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

} // namespace world::sitepages
