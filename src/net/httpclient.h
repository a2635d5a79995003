#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace orvix {

// Plain GETs beside the browsers, with their login session. Every request ends within the
// time-out in total (a server that drips its answer can't hold anything up either), and an
// answer larger than kMaxBodyBytes is cut off and fails.
class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 15000;
    static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
    using Done = std::function<void(bool ok, const QByteArray& body)>;

    using QObject::QObject;

    virtual void Get(const QUrl& url, Done done) = 0;
};

} // namespace orvix
