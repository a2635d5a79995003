#pragma once

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>

class QWebEngineProfile;

namespace orvix {

// Plain GETs beside the browsers, with their login session. Every request ends within the
// time-out in total (a server that drips its answer can't hold anything up either), and an
// answer larger than kMaxBodyBytes is cut off and fails.
class HttpClient final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 15000;
    static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
    using Done = std::function<void(bool ok, const QByteArray& body)>;

    explicit HttpClient(QWebEngineProfile* profile, QObject* parent = nullptr);

    void Get(const QUrl& url, Done done);
    void setTimeout(int ms);
    QNetworkAccessManager& manager() { return m_manager; }

private:
    QNetworkAccessManager m_manager;
    int m_timeoutMs = kTimeoutMs;
};

} // namespace orvix
