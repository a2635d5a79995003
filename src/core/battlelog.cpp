/*
 * Recognises battle log addresses on the game's servers and builds addresses that open a log in a
 * chosen analyser. FindBattleLog splits an address into its log page base and key, AnalyserAddress
 * puts that base and key behind the Velnar, SH or Tarvo prefix, and BattleLogLinkAddress does the
 * same for a server base plus a relative log reference, sending Tarvo back through FindBattleLog.
 */
#include "core/battlelog.h"

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

constexpr int kHead = 57;
constexpr int kKey = 99;

QString mainDomain(const Hosts& hosts) {
    return hosts.main.startsWith(u"www."_s) ? hosts.main.mid(4) : hosts.main;
}

QString velnarPrefix(const Hosts& hosts) {
    return u"http://"_s + hosts.velnar + u"/cgi-bin/analizator.pl?Log="_s;
}

QString shPrefix(const Hosts& hosts) {
    return u"http://"_s + hosts.sh + u"/logs/?tarvourl="_s;
}

} // namespace

BattleLogAddress FindBattleLog(const QString& address, const Hosts& hosts) {
    // An address that already goes through an outside analyser gives no log, so it is not wrapped
    // a second time.
    if (address.startsWith(velnarPrefix(hosts)) || address.startsWith(shPrefix(hosts)))
        return {};
    const QString www = u"http://www."_s + mainDomain(hosts) + u"/logs.pl?"_s;
    const struct {
        QString prefix, base;
    } forms[] = {
        {u"http://"_s + hosts.ysmer + u"/logs.pl?log="_s,
         u"http://"_s + hosts.ysmer + u"/logs.pl?"_s},
        {u"http://"_s + hosts.krall + u"/logs.pl?log="_s,
         u"http://"_s + hosts.krall + u"/logs.pl?"_s},
        {u"http://"_s + hosts.bruvik + u"/logs.pl?log="_s,
         u"http://"_s + hosts.bruvik + u"/logs.pl?"_s},
        {u"http://"_s + mainDomain(hosts) + u"/logs.pl?log="_s, www},
        {www + u"log="_s, www},
    };
    const QStringView head = QStringView(address).left(kHead);
    BattleLogAddress log;
    // There is no break, so when several prefixes match, the last in the list decides base and
    // key.
    for (const auto& form : forms)
        if (head.contains(form.prefix)) {
            log.base = form.base;
            // The key is cut at the prefix's length from the address start, not from where the
            // prefix was found, so it is right only when the address begins with that prefix.
            log.key = address.mid(form.prefix.size(), kKey);
        }
    return log;
}

QString AnalyserAddress(const BattleLogAddress& log, Analyser analyser, const Hosts& hosts) {
    // Without a base no analyser address is built, whatever the analyser.
    if (!log.found())
        return {};
    switch (analyser) {
    case Analyser::Velnar:
        return velnarPrefix(hosts) + log.base + u"log="_s + log.key +
               u"&Score=on&Graph=on&GraphType=1"_s;
    case Analyser::SH:
        return shPrefix(hosts) + log.base + u"log="_s + log.key;
    case Analyser::Tarvo:
        // Tarvo uses the log page's own "analiz=" query instead of an outside prefix.
        return log.base + u"analiz="_s + log.key;
    case Analyser::None:
    case Analyser::Plain:
        break;
    }
    return {};
}

QString BattleLogLinkAddress(const QString& serverBase, const QString& logRef, Analyser analyser,
                             const Hosts& hosts) {
    switch (analyser) {
    case Analyser::Velnar:
        return velnarPrefix(hosts) + serverBase + logRef + u"&Score=on&Graph=on&GraphType=1"_s;
    case Analyser::SH:
        return shPrefix(hosts) + serverBase + logRef;
    case Analyser::Plain:
        return serverBase + logRef;
    case Analyser::Tarvo:
        // Gives an empty string when the joined address matches none of the log forms.
        return AnalyserAddress(FindBattleLog(serverBase + logRef, hosts), analyser, hosts);
    case Analyser::None:
        break;
    }
    return {};
}

} // namespace orvix
