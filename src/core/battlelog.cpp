#include "core/battlelog.h"

#include "core/requests.h"

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

constexpr int kHead = 57;
constexpr int kKey = 99;

QString mainDomain(const Hosts& hosts) {
    return hosts.main.startsWith(u"www."_s) ? hosts.main.mid(4) : hosts.main;
}

} // namespace

BattleLogAddress FindBattleLog(const QString& address, const Hosts& hosts) {
    if (address.startsWith(VelnarAnalyserHead(hosts)) || address.startsWith(ShAnalyserHead(hosts)))
        return {};
    const QString wwwHost = u"www."_s + mainDomain(hosts);
    const QString www = LogsQueryHead(wwwHost);
    const struct {
        QString prefix, base;
    } forms[] = {
        {LogsKeyHead(hosts.ysmer), LogsQueryHead(hosts.ysmer)},
        {LogsKeyHead(hosts.krall), LogsQueryHead(hosts.krall)},
        {LogsKeyHead(hosts.bruvik), LogsQueryHead(hosts.bruvik)},
        {LogsKeyHead(mainDomain(hosts)), www},
        {LogsKeyHead(wwwHost), www},
    };
    const QStringView head = QStringView(address).left(kHead);
    BattleLogAddress log;
    for (const auto& form : forms)
        if (head.contains(form.prefix)) {
            log.base = form.base;
            log.key = address.mid(form.prefix.size(), kKey);
        }
    return log;
}

} // namespace orvix
