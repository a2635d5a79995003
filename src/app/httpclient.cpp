/*
 * Fetches pages with plain GETs through a QNetworkAccessManager that shares a web engine profile's
 * login cookies, and bounds each request in total time and body size. The constructor mirrors the
 * profile's cookie store into the manager's jar. For each request, Get builds a Transfer state
 * that the deadline timer and the reply's signals share, and reports one outcome when the reply
 * finishes.
 */
#include "app/httpclient.h"

#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <memory>

namespace orvix {

using namespace Qt::StringLiterals;

HttpClient::HttpClient(QWebEngineProfile* profile, QObject* parent) : QObject(parent) {
    // The manager's transfer time-out covers a reply that stalls. The deadline in Get bounds the
    // whole answer, however slowly it drips.
    m_manager.setTransferTimeout(kTimeoutMs);
    if (!profile)
        return;
    // The browsers hold the login session; mirror their cookies.
    QWebEngineCookieStore* store = profile->cookieStore();
    QNetworkCookieJar* jar = m_manager.cookieJar();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [jar](const QNetworkCookie& c) { jar->insertCookie(c); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [jar](const QNetworkCookie& c) { jar->deleteCookie(c); });
    // The signals are connected first, so cookies already in the store also arrive through
    // cookieAdded.
    store->loadAllCookies();
}

void HttpClient::setTimeout(int ms) {
    m_timeoutMs = ms;
    m_manager.setTransferTimeout(ms);
}

void HttpClient::Get(const QUrl& url, Done done) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    QNetworkReply* reply = m_manager.get(request);
    // Read as it comes, so the cap holds however the server sends.
    struct Transfer {
        QByteArray body;
        QString failure;
    };
    auto transfer = std::make_shared<Transfer>();
    // Keeps only the first reason and aborts the reply. Once the reply has finished, there is
    // nothing left to stop.
    auto fail = [reply, transfer](const QString& why) {
        if (!transfer->failure.isEmpty() || reply->isFinished())
            return;
        transfer->failure = why;
        reply->abort();
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply,
            [fail, ms = m_timeoutMs] { fail(u"No complete answer within %1 ms"_s.arg(ms)); });
    deadline->start(m_timeoutMs);
    auto tooLarge = [fail] { fail(u"Answer larger than %1 bytes"_s.arg(kMaxBodyBytes)); };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxBodyBytes)
            tooLarge();
    });
    connect(reply, &QIODevice::readyRead, reply, [reply, transfer, tooLarge] {
        if (!transfer->failure.isEmpty())
            return;
        // Never reads more than one byte over the cap. Example: with 8,388,600 bytes held and 100
        // available, it reads 9; the body reaches 8,388,609 and the request fails.
        transfer->body +=
            reply->read(qMin(reply->bytesAvailable(), kMaxBodyBytes + 1 - transfer->body.size()));
        if (transfer->body.size() > kMaxBodyBytes) {
            transfer->body = QByteArray();
            tooLarge();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, done = std::move(done)] {
        reply->deleteLater();
        if (transfer->failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
            // Bytes left unread after the last readyRead are checked against the cap here.
            transfer->body += reply->readAll();
            if (transfer->body.size() <= kMaxBodyBytes) {
                done(true, transfer->body, QString());
                return;
            }
            transfer->failure = u"Answer larger than %1 bytes"_s.arg(kMaxBodyBytes);
        }
        // When the request was aborted here, the callback gets the reason recorded in Transfer
        // rather than the reply's own error text.
        done(false, QByteArray(),
             transfer->failure.isEmpty() ? reply->errorString() : transfer->failure);
    });
}

} // namespace orvix
