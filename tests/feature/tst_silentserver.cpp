#include "actions/takeoffpanel.h"
#include "app/form1.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/browser.h"
#include "w2/characterpages.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

constexpr int kTimeoutMs = 1500;

// A proxy that takes every connection and answers only the game's entry page, a frameset;
// everything after that is read and never answered.
class SilentServer : public QObject {
public:
    bool start() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_held << socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList requests; // request lines, in arrival order

private:
    void read(QTcpSocket* socket) {
        QByteArray& head = m_heads[socket];
        head += socket->readAll();
        qsizetype end;
        while ((end = head.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray line = head.left(head.indexOf("\r\n"));
            head.remove(0, end + 4);
            requests << QString::fromLatin1(line);
            if (line.startsWith("GET http://www.tarvo.test/ ")) {
                const QByteArray page = "<html><frameset rows=\"*,60\"><frame name=main "
                                        "src=\"about:blank\"><frame name=online "
                                        "src=\"about:blank\"></frameset></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1251\r\n"
                              "Content-Length: " +
                              QByteArray::number(page.size()) + "\r\n\r\n" + page);
            }
        }
    }

    QTcpServer m_server;
    QList<QTcpSocket*> m_held;
    QHash<QTcpSocket*, QByteArray> m_heads;
};

// Counts ticks of the event loop's timers: a window that stops responding stops them too.
struct Heartbeat {
    QTimer timer;
    int beats = 0;
    Heartbeat() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++beats; });
        timer.start(50);
    }
};

} // namespace

// A server that accepts connections and never answers: every wait ends within its time-out and
// the window keeps responding.
class TestSilentServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameLoadsGiveUpInTurn();
    void battleChatGivesUp();
    void leavingBeforeTheCopyLetsTheAddressFollow();
    void characterCopyGoesAheadWithoutPhotos();

private:
    SilentServer m_server;
    E2eFixture m_e2e;
};

void TestSilentServer::initTestCase() {
    QVERIFY(m_server.start());
    E2eFixture::proxyThrough(m_server.port());
    QVERIFY(m_e2e.makeProgramFolder(std::nullopt)); // a first run: no config.ex
    m_e2e.buildWindows();
    m_e2e.window->setTimeouts(kTimeoutMs);
    QSignalSpy loaded(&m_e2e.window->WebB(), &Browser::DocumentComplete);
    m_e2e.window->ShowEntryPage();
    QVERIFY(loaded.wait(15000));
}

void TestSilentServer::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

void TestSilentServer::frameLoadsGiveUpInTurn() {
    const qsizetype before = m_server.requests.size();
    Heartbeat heart;
    m_e2e.window->takeOff().TakeOffSlot(u"9"_s); // a frame load and a post, one after the other
    bool done = false;
    m_e2e.window->WebB().WhenFrameLoadsDone([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 4 * kTimeoutMs + 2000);
    // The post went out only once the load before it had given up.
    const QStringList sent = m_server.requests.mid(before).filter(u"main.pl"_s);
    QVERIFY2(sent.size() >= 2, qPrintable(sent.join(u" | "_s)));
    QVERIFY(sent[0].contains(u"setdown=w9"_s));
    QVERIFY(sent[1].startsWith(u"POST "_s));
    QVERIFY2(heart.beats >= 2 * kTimeoutMs / 50 / 2, qPrintable(QString::number(heart.beats)));
}

void TestSilentServer::battleChatGivesUp() {
    Heartbeat heart;
    QElapsedTimer waited;
    waited.start();
    m_e2e.window->battleChat().ToggleBattleChat();
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.alerts.messages.count(u"Вы не в бою!"_s), 1, kTimeoutMs + 3000);
    QVERIFY(waited.elapsed() >= kTimeoutMs - 100); // it did wait for the answer first
    QVERIFY(m_e2e.window->log().lines().last().contains(
        u"Ошибка связи: http://www.tarvo.test/inf.pl"_s));
    QVERIFY(heart.beats >= kTimeoutMs / 50 / 2);
}

void TestSilentServer::leavingBeforeTheCopyLetsTheAddressFollow() {
    // The copy waits for the photo list, which never comes; the user goes elsewhere meanwhile.
    QSignalSpy done(&m_e2e.w2->WebB2(), &Browser::DocumentComplete);
    m_e2e.w2->WebB2().Navigate(
        u"data:text/html;charset=windows-1251,<title>Информация о Ann</title><hr><p>card"_s);
    QVERIFY(done.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!m_e2e.w2->FollowAddress(), 2000);
    const QString elsewhere = u"data:text/html,<p>elsewhere"_s;
    m_e2e.w2->WebB2().Navigate(elsewhere);
    QVERIFY(done.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->FollowAddress(), kTimeoutMs + 3000);
    QCOMPARE(m_e2e.w2->UrlEdit->text(), m_e2e.w2->WebB2().LocationURL());
    QVERIFY(m_e2e.w2->UrlEdit->text().contains(u"elsewhere"_s));
    QVERIFY(!m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s));
}

void TestSilentServer::characterCopyGoesAheadWithoutPhotos() {
    QSignalSpy done(&m_e2e.w2->WebB2(), &Browser::DocumentComplete);
    m_e2e.w2->WebB2().Navigate(
        u"data:text/html;charset=windows-1251,<title>Информация о Zed</title><hr><p>card"_s);
    // The photo list never comes; the copy is made without it.
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s),
                             kTimeoutMs + 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->Memo1().text().contains(u"Сила удара: 0-0"_s), 5000);
    QCOMPARE(m_e2e.window->log().lines().filter(u" Orvix-Avatar - не доступно"_s).size(), 1);
    QVERIFY(!m_e2e.window->characterPages()->PhotoListPending());
}

ORVIX_ENGINE_TEST_MAIN(TestSilentServer)
#include "tst_silentserver.moc"
