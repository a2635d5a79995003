// W2's address field against the battle log forms and every analyser.
#include "core/battlelog.h"
#include "core/requests.h"

#include "fuzzinput.h"

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString address = FuzzText(data, size);
    static const Hosts hosts;
    const BattleLogAddress log = FindBattleLog(address, hosts);
    if (log.key.size() > 99)
        __builtin_trap();
    for (Analyser a : {Analyser::SH, Analyser::Velnar, Analyser::Tarvo}) {
        const QString to = AnalyserAddress(log, a, hosts);
        // An analyser's address is never a log again.
        if (!to.isEmpty() && FindBattleLog(to, hosts).found())
            __builtin_trap();
    }
    return 0;
}
