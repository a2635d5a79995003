#pragma once

#include "core/hosts.h"

#include <QString>

namespace orvix {

// The analyser setting, in the order of its radio buttons RB1 to RB4.
enum class Analyser { None, SH, Velnar, Tarvo, Plain };

// A battle log address cut into its log page (LogsQueryHead) and the key that follows "log=".
struct BattleLogAddress {
    QString base;
    QString key;
    bool found() const { return !base.isEmpty(); }
};

// Looks for the five log forms within the first 57 characters of the address; the key is read
// at the prefix's length from the start, at most 99 characters. An address of an outside
// analyser is never taken for a log, whatever the host names' lengths.
BattleLogAddress FindBattleLog(const QString& address, const Hosts& hosts);

} // namespace orvix
