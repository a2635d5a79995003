#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "an adapter belongs to the composition layer: a feature uses the port it implements"
#endif

#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

namespace orvix {

// Asks the server, never the engine's HTTP cache, for every page and frame of the game's hosts.
// The game answers with long cache lifetimes, so a cached frame shows the character of an earlier
// login. Marking each document request as it leaves cannot race a login, a frame load or a
// history move, as clearing the cache (which runs on its own time) would. Pictures and style
// sheets may still come from the cache, and the session cookies are not touched.
class FreshGameDocuments final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // `domains`: host names whose documents must be fresh; their sub-domains are included.
    explicit FreshGameDocuments(QStringList domains, QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    static bool isGameHost(const QString& host, const QStringList& domains);

private:
    const QStringList m_domains;
};

} // namespace orvix
