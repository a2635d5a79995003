// The character's information page and the battle log page, as the battle chat reads them.
#include "core/battle.h"

#include "fuzzinput.h"

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString page = FuzzText(data, size);
    const BattleLink link = ReadBattleLink(page);
    if (link.logRef.size() > page.size())
        __builtin_trap();
    if (const auto teams = ReadBattleTeams(page)) {
        for (const QString& entry : teams->list1 + teams->list2)
            BattleEntryName(entry);
        BattleTeamCaptions(teams->list1, teams->list2, page.left(6));
    }
    return 0;
}
