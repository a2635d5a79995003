#pragma once

#include "core/battlelog.h"

#include <functional>

namespace orvix {

struct Hosts;
class TForm2;

// A battle log that W2 arrives at goes on to the analyser `analyser` names at that moment.
void RedirectBattleLogs(TForm2& w2, const Hosts& hosts, std::function<Analyser()> analyser);

} // namespace orvix
