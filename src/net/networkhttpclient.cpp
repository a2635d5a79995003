/*
 * Implements HttpClient's GET on a QNetworkAccessManager, with both a total deadline and a cap on
 * body size. Each request shares one Transfer record among its handlers. A single-shot timer and a
 * Content-Length check call fail, readyRead adds to the body at most one byte past the cap, and
 * finished reports the result through done.
 */
#include "net/networkhttpclient.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace orvix {

using namespace Qt::StringLiterals;

NetworkHttpClient::NetworkHttpClient(QObject* parent) : HttpClient(parent) {
    // The manager's transfer timeout fires only when no data moves; the timer in Get bounds the
    // whole request.
    m_manager.setTransferTimeout(kTimeoutMs);
}

// Applies to later requests only.
void NetworkHttpClient::setTimeout(int ms) {
    m_timeoutMs = ms;
    m_manager.setTransferTimeout(ms);
}

void NetworkHttpClient::Get(const QUrl& url, Done done) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    QNetworkReply* reply = m_manager.get(request);
    // Read as it comes, so the cap holds however the server sends.
    struct Transfer {
        QByteArray body;
        bool failed = false;
    };
    // Shared because the handlers below outlive this call.
    auto transfer = std::make_shared<Transfer>();
    // Too slow or too large is a failure like any other: callers log their own line for it.
    auto fail = [reply, transfer] {
        // Aborting emits finished. The guard makes a second call, or a call after the reply has
        // finished, do nothing.
        if (transfer->failed || reply->isFinished())
            return;
        transfer->failed = true;
        reply->abort();
    };
    // A child of the reply, so it is deleted together with it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, fail);
    deadline->start(m_timeoutMs);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, fail] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxBodyBytes)
            fail();
    });
    connect(reply, &QIODevice::readyRead, reply, [reply, transfer, fail] {
        if (transfer->failed)
            return;
        // Reads no more than one byte past the cap. For example, with a body 10 bytes short of
        // kMaxBodyBytes, at most 11 bytes are read, and reaching the cap plus one proves the body
        // is too large without buffering more.
        transfer->body +=
            reply->read(qMin(reply->bytesAvailable(), kMaxBodyBytes + 1 - transfer->body.size()));
        if (transfer->body.size() > kMaxBodyBytes) {
            transfer->body = QByteArray();
            fail();
        }
    });
    // The context is this client, so if the client is destroyed first, done is never called.
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, done = std::move(done)] {
        reply->deleteLater();
        if (!transfer->failed && reply->error() == QNetworkReply::NoError) {
            // readAll is not capped, so the size is checked again.
            transfer->body += reply->readAll();
            if (transfer->body.size() <= kMaxBodyBytes) {
                done(true, transfer->body);
                return;
            }
        }
        // Every failure, whether timeout, oversize or network error, reports an empty body.
        done(false, QByteArray());
    });
}

} // namespace orvix
