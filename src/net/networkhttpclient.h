#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "an adapter belongs to the composition layer: a feature uses the port it implements"
#endif

#include "net/httpclient.h"

#include <QNetworkAccessManager>

namespace orvix {

// The HTTP client on Qt Network. The login session comes in through the manager's cookie jar.
class NetworkHttpClient final : public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);

    void Get(const QUrl& url, Done done) override;
    void setTimeout(int ms);
    QNetworkAccessManager& manager() { return m_manager; }

private:
    QNetworkAccessManager m_manager;
    int m_timeoutMs = kTimeoutMs;
};

} // namespace orvix
