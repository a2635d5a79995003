/*
 * Exercises BattleChatPanel as the user meets it: picking names in the two team lists,
 * right-pressing to put private prefixes into the memo, sending with Enter, and reading the battle
 * to fill the team captions. Panel builds the widget over two fake browsers, one for game pages
 * and one for the chat, shows it in a sized window and fills both lists as a battle read would.
 * GameStub answers real HTTP traffic by becoming the application-wide proxy, so the panel's own
 * requests for the information page and then the battle page land on a local server. Sent
 * addresses are checked for percent-encoding, so names and colours cannot add query fields.
 */
#include "actions/chat.h"
#include "battle/battlechatpanel.h"
#include "fakebrowser.h"
#include "net/networkhttpclient.h"
#include "session/gamenavigation.h"

#include "core/cp1251.h"

#include "accessiblename.h"
#include "configfixture.h"
#include "realclick.h"
#include "tempworkdir.h"

#include <QContextMenuEvent>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace orvix;

namespace {

// Base of the page webB shows; opened and sent addresses are expected on this same server.
const QString kBase = u"http://krallcity.tarvo.test/"_qs;

// The panel over fake browsers, its lists filled as a read of the battle would.
struct Panel {
    TempWorkDir dir;
    FakeBrowser webB, webChat;
    Hosts hosts;
    GameNavigation nav{webB, hosts};
    Chat chat{webChat, nav};
    ConfigFixture cfg;
    NetworkHttpClient http;
    QWidget window;
    QStringList opened;
    // The first hook supplies the own name, Ann, which puts her team among the allies; the second
    // is left empty; the third records each address the panel asks to open.
    BattleChatPanel panel{http,
                          nav,
                          webChat,
                          chat,
                          hosts,
                          cfg.log,
                          cfg.alerts,
                          BattleChatPanel::Hooks{[] { return u"Ann"_qs; },
                                                 {},
                                                 [this](const QString& a) { opened << a; }},
                          &window};
    Panel() {
        webB.location = kBase + u"main.pl"_qs;
        chat.setChatColor(u"Navy"_qs);
        // The window must be shown for the panel's fixed geometry and for real clicks; Toggle then
        // makes the panel visible.
        window.resize(602, 500);
        window.show();
        panel.Toggle();
        // Entries carry a level in brackets that the panel strips from names; a&b holds a query
        // character, so encoding shows up in addresses.
        panel.List1->addItems({u"Вася [3]"_qs, u"a&b [1]"_qs});
        panel.List2->addItems({u"Ann [7]"_qs});
    }
    // A synthetic press at a fixed corner point, sent straight to the widget.
    void press(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3)); }
    // A real press on an entry, as the user makes it.
    void clickRow(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers keys = {}) {
        RealClick(list->viewport(), button, list->visualItemRect(list->item(row)).center(), keys);
    }
};

// The game as an HTTP proxy sees it: the character's information page and the battle page,
// served in the game's code page.
class GameStub : public QObject {
public:
    // Holds the battle log link the panel reads from the information page.
    QByteArray infoPage = cp1251::encode(
        u"<B>Ann</B> Персонаж сейчас в <A href=\"/logs.pl?log=77123\" target=_blank>поединке</A>"_qs);
    // Ann and Bob Lee stand against Вася, so with Ann as the own name the panel counts two allies
    // and one opponent.
    QByteArray battlePage = cp1251::encode(
        u"<HTML><BODY>Тип боя: хаотичный<BR><B>Ann</B> [7], <B>Bob Lee</B> [5]</font> против "
        u"<B>Вася</B> [3]</font><BR><font class=dsc>(Бой идёт)</font></BODY></HTML>"_qs);

    GameStub() {
        // No port is given, so the system picks a free one; the proxy below points at whatever
        // port was assigned.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                serve(s);
        });
        // Every proxied request in the application now reaches this server, which is how the
        // panel's HTTP client gets the stub's pages.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_qs, m_server.serverPort()));
    }
    // Reset so later tests are not sent to a server that no longer exists.
    ~GameStub() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

private:
    void serve(QTcpSocket* s) {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            // peek leaves the bytes buffered, so a partial header is read again whole on the next
            // readyRead.
            const QByteArray head = s->peek(s->bytesAvailable());
            // Answer only once the blank line ending the request header has arrived.
            if (!head.contains("\r\n\r\n"))
                return;
            s->readAll();
            // A proxied request line carries the full address, so the path picks the page: the
            // information page for inf.pl, the battle page for anything else.
            const QByteArray body = head.contains("/inf.pl") ? infoPage : battlePage;
            // Content-Length and Connection: close tell the client where the body ends before the
            // socket closes.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                     "Content-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    }
    QTcpServer m_server;
};

} // namespace

class TestBattleChat : public QObject {
    Q_OBJECT
private slots:
    void layoutMatchesTheGame();
    void picksStayWithinOneTeam();
    void keyboardPickClearsTheOtherTeam();
    void rightPressKeepsThePicksForTheirPrefixes();
    void teamCaptionsReachScreenReaders();
    void doubleClickOpensTheFocusedCharacter();
    void enterSendsWithoutTheLeadingCharacter_data();
    void enterSendsWithoutTheLeadingCharacter();
    void rightClickOnTheMemoEmptiesIt();
    void unreachableGameSaysNotInBattle();
};

void TestBattleChat::layoutMatchesTheGame() {
    Panel p;
    // Positions and sizes are fixed in pixels, reproducible because Panel gives the window a set
    // size.
    QCOMPARE(p.panel.geometry(), QRect(264, 24, 326, 406));
    QCOMPARE(p.panel.XPGroupBox15->size(), QSize(156, 245));
    QCOMPARE(p.panel.XPGroupBox16->size(), QSize(156, 245));
    QCOMPARE(p.panel.MemoChatInBattle->size(), QSize(305, 89));
    QCOMPARE(p.panel.XPGroupBox15->title(), u"Команда:"_qs);
    QCOMPARE(p.panel.XPLabel17->text(), u"Ссылка на лог боя тут"_qs);
    QCOMPARE(p.panel.XPButton51->text(), u"Обновить..."_qs);
    // XPButton52 both hides the panel and sets hiddenFlag.
    p.panel.XPButton52->click();
    QVERIFY(!p.panel.isVisible());
    QVERIFY(p.panel.hiddenFlag());
}

void TestBattleChat::picksStayWithinOneTeam() {
    Panel p;
    p.panel.List1->item(0)->setSelected(true);
    p.panel.List1->item(1)->setSelected(true);
    // A left press anywhere in List2 clears the picks in List1.
    p.press(p.panel.List2->viewport());
    QVERIFY(p.panel.List1->selectedItems().isEmpty());
    p.panel.List2->item(0)->setSelected(true);
    p.panel.List1->clear(); // an empty list still takes the other's picks away
    p.press(p.panel.List1->viewport());
    QVERIFY(p.panel.List2->selectedItems().isEmpty());
    p.panel.List2->item(0)->setSelected(true);
    // A press in the memo clears the picks too.
    p.press(p.panel.MemoChatInBattle->viewport());
    QVERIFY(p.panel.List2->selectedItems().isEmpty());
    // A right-click is no click: the picks stay for the prefixes it puts in.
    p.panel.List2->item(0)->setSelected(true);
    QTest::mouseClick(p.panel.MemoChatInBattle->viewport(), Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseClick(p.panel.List1->viewport(), Qt::RightButton, {}, QPoint(3, 3));
    QCOMPARE(p.panel.List2->selectedItems().size(), 1);
}

void TestBattleChat::keyboardPickClearsTheOtherTeam() {
    Panel p;
    // Real clicks need the window mapped, so wait until it is exposed before the first one.
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    p.clickRow(p.panel.List2, 0);
    QCOMPARE(p.panel.List2->selectedItems().size(), 1);
    p.panel.List1->setFocus();
    // Down moves the current row and selects it, which counts as a pick and must clear List2.
    QTest::keyClick(p.panel.List1, Qt::Key_Down);
    QVERIFY(!p.panel.List1->selectedItems().isEmpty());
    QVERIFY(p.panel.List2->selectedItems().isEmpty());
    // And back: the keyboard in the other list takes these picks away.
    p.panel.List2->setFocus();
    // Space selects the current item in List2.
    QTest::keyClick(p.panel.List2, Qt::Key_Space);
    QVERIFY(!p.panel.List2->selectedItems().isEmpty());
    QVERIFY(p.panel.List1->selectedItems().isEmpty());
}

void TestBattleChat::rightPressKeepsThePicksForTheirPrefixes() {
    Panel p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    p.panel.List1->addItem(u"Cat [2]"_qs);
    p.panel.MemoChatInBattle->setPlainText(u"hi"_qs);
    p.clickRow(p.panel.List1, 0);
    p.clickRow(p.panel.List1, 1, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(p.panel.List1->selectedItems().size(), 2);

    // Right on an entry that is not picked: the picks stay and only theirs go in, lower first.
    p.clickRow(p.panel.List1, 2, Qt::RightButton);
    // Rows 0 and 1 picked: each prefix is a space, private, the name in brackets without its
    // level, and a space; a&b's comes first, then Вася's, before hi, leaving two spaces where
    // prefixes meet.
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), u" private [a&b]  private [Вася] hi"_qs);
    QCOMPARE(p.panel.List1->selectedItems().size(), 2);
    // The right-pressed row itself stays unpicked.
    QVERIFY(!p.panel.List1->item(2)->isSelected());

    // Nothing picked: a right press picks nothing and puts nothing in.
    p.panel.List1->clearSelection();
    p.panel.MemoChatInBattle->setPlainText(u"hi"_qs);
    p.clickRow(p.panel.List1, 0, Qt::RightButton);
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), u"hi"_qs);
    QVERIFY(p.panel.List1->selectedItems().isEmpty());

    // A right press on an empty list leaves the other team's picks alone.
    p.clickRow(p.panel.List2, 0);
    p.panel.List1->clear();
    // The list is empty, so the press goes to a fixed point rather than to a row.
    RealClick(p.panel.List1->viewport(), Qt::RightButton, QPoint(3, 3));
    QCOMPARE(p.panel.List2->selectedItems().size(), 1);
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), u"hi"_qs);
}

void TestBattleChat::teamCaptionsReachScreenReaders() {
    GameStub game;
    Panel p;
    // Hidden first so that ToggleBattleChat opens the panel, which starts reading the battle.
    p.panel.HideAndFlag();
    // Before any battle both boxes and lists say what their captions say.
    QCOMPARE(AccessibleName(p.panel.XPGroupBox15), u"Команда:"_qs);
    QCOMPARE(AccessibleName(p.panel.List2), u"Команда:"_qs);
    p.panel.ToggleBattleChat();
    // The log reference comes from the information page without its leading slash; the read runs
    // over real sockets through the stub, hence the long timeout.
    QTRY_COMPARE_WITH_TIMEOUT(p.panel.LastBattleLogRef(), u"logs.pl?log=77123"_qs, 20000);
    // Captions count members: Ann and Bob Lee as allies, Вася as the only opponent.
    QCOMPARE(p.panel.XPGroupBox16->title(), u"Союзники: - (2)"_qs);
    QCOMPARE(p.panel.XPGroupBox15->title(), u"Противники: - (1)"_qs);
    QCOMPARE(AccessibleName(p.panel.XPGroupBox16), u"Союзники: - (2)"_qs);
    QCOMPARE(AccessibleName(p.panel.XPGroupBox15), u"Противники: - (1)"_qs);
    // Accessible names follow the new captions, so a screen reader announces the team with each
    // list.
    QCOMPARE(AccessibleName(p.panel.List2), u"Союзники: - (2)"_qs);
    QCOMPARE(AccessibleName(p.panel.List1), u"Противники: - (1)"_qs);
}

void TestBattleChat::doubleClickOpensTheFocusedCharacter() {
    Panel p;
    p.panel.List1->setCurrentRow(1);
    emit p.panel.List1->itemDoubleClicked(p.panel.List1->item(1));
    // The current server; the name can't add keys to the query.
    QCOMPARE(p.opened, QStringList{kBase + u"inf.pl?login=a%26b"_qs});
    p.panel.List1->clear();
    // With the list empty, a null item and a context menu request open nothing and add no prefix.
    emit p.panel.List1->itemDoubleClicked(nullptr);
    emit p.panel.List1->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(p.opened.size(), 1);
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), QString());
}

void TestBattleChat::enterSendsWithoutTheLeadingCharacter_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");
    // The memo's first character is dropped, so a single character sends an empty text and hello
    // sends ello.
    QTest::newRow("one character") << u"x"_qs << QString();
    QTest::newRow("typed by hand") << u"hello"_qs << u"ello"_qs;
    // Names come from the game's pages: they can't add fields or cut the message.
    QTest::newRow("prefix, then typed") << u" private [a&b] 5%"_qs << u"private [a%26b] 5%25"_qs;
    // Cyrillic stays as it is in the address, and the trailing space is kept.
    QTest::newRow("prefix only") << u" private [Вася] "_qs << u"private [Вася] "_qs;
    // &, = and # would start a field or end the query; they go out as %26, %3D and %23.
    QTest::newRow("hostile name") << u" private [Evil&text=pwned#] hi"_qs
                                  << u"private [Evil%26text%3Dpwned%23] hi"_qs;
    // + would read as a space and % as an escape, so they become %2B and %25.
    QTest::newRow("plus and percent in a name")
        << u" private [a+b%c] "_qs << u"private [a%2Bb%25c] "_qs;
}

void TestBattleChat::enterSendsWithoutTheLeadingCharacter() {
    QFETCH(QString, memo);
    QFETCH(QString, text);
    Panel p;
    p.panel.MemoChatInBattle->setPlainText(memo);
    // Return sends instead of adding a line, and the memo is emptied after sending.
    QTest::keyClick(p.panel.MemoChatInBattle, Qt::Key_Return);
    QCOMPARE(p.webChat.requests.size(), 1);
    QCOMPARE(p.webChat.requests.first().address,
             kBase + u"ch.pl?color=Navy&sys=&om=&lid=&text="_qs + text);
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), QString());

    // The colour is a configuration line as written; it goes out like a phrase message's.
    p.chat.setChatColor(u"Red&sys=1#"_qs);
    p.panel.MemoChatInBattle->setPlainText(memo);
    QTest::keyClick(p.panel.MemoChatInBattle, Qt::Key_Return);
    // The colour is encoded the same way, so its & cannot add a sys field of its own.
    QCOMPARE(p.webChat.requests.last().address,
             kBase + u"ch.pl?color=Red%26sys%3D1%23&sys=&om=&lid=&text="_qs + text);
}

void TestBattleChat::rightClickOnTheMemoEmptiesIt() {
    Panel p;
    p.panel.MemoChatInBattle->setPlainText(u"draft"_qs);
    // A context menu request on the memo clears the draft and sends nothing.
    emit p.panel.MemoChatInBattle->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), QString());
    QVERIFY(p.webChat.requests.isEmpty());
}

void TestBattleChat::unreachableGameSaysNotInBattle() {
    // Nothing listens on port 1: every request fails at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_qs, 1));
    Panel p;
    p.panel.HideAndFlag();
    p.panel.ToggleBattleChat();
    // busy() turns false once the failed read has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(!p.panel.busy(), 20000);
    // A failed read of the information page counts as not being in battle: one alert, and the
    // panel goes back to hidden.
    QCOMPARE(p.cfg.alerts.messages, QStringList{u"Вы не в бою!"_qs});
    QVERIFY(!p.panel.isVisible());
    QVERIFY(p.panel.hiddenFlag());
    QCOMPARE(p.cfg.log.lines().size(), 1);
    // The log line ends with the failed address: the information page for the own name, Ann, on
    // the current server.
    QVERIFY(
        p.cfg.log.lines().first().endsWith(u" Ошибка связи: "_qs + kBase + u"inf.pl?login=Ann"_qs));
    // Reset by hand, as no GameStub restores the proxy here.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

QTEST_MAIN(TestBattleChat)
#include "tst_battlechat.moc"
