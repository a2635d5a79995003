/*
 * Marks every page and frame request to the game's hosts so the web engine fetches it from the
 * server rather than its cache. isGameHost matches a host to a domain exactly or as a sub-domain,
 * ignoring case.
 */
#include "browser/freshgamedocuments.h"

#include <QUrl>

namespace orvix {

FreshGameDocuments::FreshGameDocuments(QStringList domains, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_domains(std::move(domains)) {}

bool FreshGameDocuments::isGameHost(const QString& host, const QStringList& domains) {
    for (const QString& domain : domains) {
        if (domain.isEmpty())
            continue;
        if (host.compare(domain, Qt::CaseInsensitive) == 0 ||
            host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void FreshGameDocuments::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const auto type = info.resourceType();
    // Only document loads are marked, so pictures and scripts keep their cache use.
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
        type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        return;
    if (!isGameHost(info.requestUrl().host(), m_domains))
        return;
    // The engine's cache takes these request headers as "fetch from the server".
    info.setHttpHeader("Cache-Control", "no-cache");
    info.setHttpHeader("Pragma", "no-cache");
}

} // namespace orvix
