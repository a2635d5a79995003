/*
 * Tests how the cache flags passed to a real, hidden web-engine browser decide the Cache-Control
 * header the server receives. RecordingServer answers every request from a local port and keeps
 * each request head in arrival order. init loads the server's root frameset before each row, so
 * the frame "main" exists when the row navigates it. Each row then loads a fresh address, either
 * into that frame or as the whole page, waits until the server has seen it, and compares its
 * Cache-Control value. The server lives for the whole test case, while a new browser is built for
 * every row.
 */
#include "browser/webenginebrowser.h"

#include "enginetestmain.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Answers every request and keeps its head: "/" is a frameset with one frame "main" of the
// same origin, anything else a short page.
class RecordingServer : public QObject {
public:
    bool start() {
        // One newConnection signal can stand for several sockets, so the loop drains them all.
        // Otherwise a socket could be left with no readyRead handler.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        // Port 0 lets the system pick a free port, and base() reads it back. Any use of base()
        // therefore needs start() to have succeeded first.
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort()); }

    // The head of the first request for this path and query; empty while none came.
    QByteArray headOf(const QByteArray& target) const {
        // Heads are scanned in arrival order, so a repeated target yields its first head. The
        // trailing space keeps "row=1" from matching a head for "row=12".
        for (const QByteArray& head : heads)
            if (head.startsWith("GET " + target + " "))
                return head;
        return {};
    }

    QList<QByteArray> heads;

private:
    void read(QTcpSocket* socket) {
        // The per-socket buffer carries partial input across readyRead calls, since a head can
        // arrive in pieces, or two heads can arrive in one read.
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        qsizetype end;
        // Each pass takes one complete head and drops it together with the four delimiter bytes.
        // Anything after them stays in the buffer for the next pass or the next read.
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = pending.left(end);
            pending.remove(0, end + 4);
            heads << head;
            // Only the exact root path gets the frameset. "GET /blank" and "GET /page.pl?row=1"
            // both get the plain page.
            const QByteArray page = head.startsWith("GET / ")
                                        ? "<html><frameset rows=\"*\"><frame name=main "
                                          "src=\"/blank\"></frameset></html>"
                                        : "<html><body>page</body></html>";
            // Content-Length tells the browser where this response ends on a connection that stays
            // open for later requests.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1251\r\n"
                          "Content-Length: " +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// A request header's value, the name matched without regard to case.
QByteArray header(const QByteArray& head, const QByteArray& name) {
    // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes. colon > 0
    // skips the request line and any line that begins with ':'.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

class TestFrameLoads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cacheFlagsDecideWhereTheAnswerComesFrom_data();
    void cacheFlagsDecideWhereTheAnswerComesFrom();

private:
    RecordingServer m_server;
    std::unique_ptr<WebEngineBrowser> m_browser;
};

void TestFrameLoads::initTestCase() {
    QVERIFY(m_server.start());
}

void TestFrameLoads::init() {
    // A new browser for each row, so no page or frame state carries over from an earlier row.
    m_browser = std::make_unique<WebEngineBrowser>(QWebEngineProfile::defaultProfile(),
                                                   WebEngineBrowser::Visibility::Hidden);
    QSignalSpy loaded(m_browser.get(), &Browser::DocumentComplete);
    m_browser->Navigate(m_server.base());
    // The frame "main" only exists once the frameset has loaded, and frame rows depend on it.
    QVERIFY(loaded.wait(15000));
}

void TestFrameLoads::cleanup() {
    m_browser.reset();
}

void TestFrameLoads::cacheFlagsDecideWhereTheAnswerComesFrom_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("cacheControl");
    const int both = Browser::NoReadFromCache | Browser::NoWriteToCache;
    // Rows with NoReadFromCache expect "no-cache", with or without NoWriteToCache. Rows with no
    // flags expect no header at all.
    QTest::newRow("frame, from the server") << u"main"_s << both << QByteArray("no-cache");
    QTest::newRow("frame, not read from the cache")
        << u"main"_s << int(Browser::NoReadFromCache) << QByteArray("no-cache");
    QTest::newRow("frame, no flags") << u"main"_s << 0 << QByteArray();
    QTest::newRow("whole page, from the server") << QString() << both << QByteArray("no-cache");
    QTest::newRow("whole page, no flags") << QString() << 0 << QByteArray();
}

void TestFrameLoads::cacheFlagsDecideWhereTheAnswerComesFrom() {
    QFETCH(QString, frame);
    QFETCH(int, flags);
    QFETCH(QByteArray, cacheControl);
    static int row = 0; // a new address for each row: none can come from an earlier one
    const QByteArray path = "/page.pl?row=" + QByteArray::number(++row);
    // Frame rows pass the path without its slash, e.g. "page.pl?row=1", which resolves against the
    // frameset's address. Whole-page rows put base() in front of it.
    const QString address = frame.isEmpty() ? m_server.base() + QString::fromLatin1(path.mid(1))
                                            : QString::fromLatin1(path.mid(1));
    m_browser->Navigate(address, flags, frame);
    // Polls until the request is recorded, because the head arrives asynchronously through the
    // server's readyRead.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.headOf(path).isEmpty(), 15000);
    // header() returns an empty array when the name is absent, so rows expecting QByteArray() pass
    // only if the request carried no Cache-Control value.
    QCOMPARE(header(m_server.headOf(path), "Cache-Control"), cacheControl);
}

ORVIX_ENGINE_TEST_MAIN(TestFrameLoads)
#include "tst_frameloads.moc"
