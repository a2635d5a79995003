/*
 * Sets W2's RedirectBattleLog hook, which maps the address field's battle log to the analyser
 * chosen at that moment and navigates there when an address results.
 */
#include "w2/battlelogredirect.h"

#include "core/hosts.h"
#include "core/requests.h"
#include "w2/form2.h"

namespace orvix {

void RedirectBattleLogs(TForm2& w2, const Hosts& hosts, std::function<Analyser()> analyser) {
    w2.RedirectBattleLog = [&w2, &hosts, analyser = std::move(analyser)] {
        const QString to =
            AnalyserAddress(FindBattleLog(w2.UrlEdit->text(), hosts), analyser(), hosts);
        if (!to.isEmpty())
            w2.WebB2().Navigate(to);
    };
}

} // namespace orvix
