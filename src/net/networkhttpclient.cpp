#include "net/networkhttpclient.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace orvix {

using namespace Qt::StringLiterals;

NetworkHttpClient::NetworkHttpClient(QObject* parent) : HttpClient(parent) {
    m_manager.setTransferTimeout(kTimeoutMs);
}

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
        QString failure;
    };
    auto transfer = std::make_shared<Transfer>();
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
            transfer->body += reply->readAll();
            if (transfer->body.size() <= kMaxBodyBytes) {
                done(true, transfer->body, QString());
                return;
            }
            transfer->failure = u"Answer larger than %1 bytes"_s.arg(kMaxBodyBytes);
        }
        done(false, QByteArray(),
             transfer->failure.isEmpty() ? reply->errorString() : transfer->failure);
    });
}

} // namespace orvix
