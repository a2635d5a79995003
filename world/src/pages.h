#pragma once

#include "state.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game's pages, written the way a game server of the mid-2000s wrote
// them. All text here is UTF-8; the host converts to Windows-1251 on the way
// out.
namespace world::pages {

std::string entry();
std::string loginFailed();
std::string gameFrameset();
std::string notAuthorised();
std::string room(const Character& ch, std::string_view note);
std::string mainView(const Character& ch, std::string_view note);
// "battle.pl": whether the character is in a battle, and who fights in it.
std::string battle(const Character& ch, const BattleTeams& teams);
// The inventory ("main.pl?edit=1&"): worn items, then the backpack. `tmp`
// is the cache-buster of the page's own links.
std::string backpack(const Character& ch, std::string_view note, std::uint32_t tmp);
std::string chat(const std::vector<const Character*>& online,
                 const std::vector<const ChatLine*>& lines);
std::string cityForum(std::string_view city);
// "inf.pl?login=": a character's card, or that there is no such character.
// `name` is the name asked for; ch is null when nobody has it.
std::string characterInfo(std::string_view name, const Character* ch);
// "logs.pl?log=KEY": the battle's log, or that there is none.
std::string battleLog(std::string_view key, const BattleTeams& teams);
// "logs.pl?analiz=KEY": the game's own analyser.
std::string battleAnalysis(std::string_view key, const BattleTeams& teams);
std::string notFound(std::string_view what);
std::string styleSheet();

} // namespace world::pages
