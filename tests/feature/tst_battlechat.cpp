#include "actions/chat.h"
#include "app/httpclient.h"
#include "battle/battlechat.h"
#include "browser/fakebrowser.h"
#include "session/gamenavigation.h"

#include "configfixture.h"
#include "tempworkdir.h"

#include <QContextMenuEvent>
#include <QNetworkProxy>
#include <QTest>

using namespace orvix;

namespace {

const QString kBase = u"http://krallcity.tarvo.test/"_qs;

// The panel over fake browsers, its lists filled as a read of the battle would.
struct Panel {
    TempWorkDir dir;
    FakeBrowser webB, webChat;
    Hosts hosts;
    GameNavigation nav{webB, hosts};
    Chat chat{webChat, nav};
    ConfigFixture cfg;
    HttpClient http{nullptr};
    QWidget window;
    QStringList opened;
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
        window.resize(602, 500);
        window.show();
        panel.Toggle();
        panel.List1->addItems({u"Вася [3]"_qs, u"a&b [1]"_qs});
        panel.List2->addItems({u"Ann [7]"_qs});
    }
    void press(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3)); }
};

} // namespace

class TestBattleChat : public QObject {
    Q_OBJECT
private slots:
    void layoutMatchesTheGame();
    void picksStayWithinOneTeam();
    void doubleClickOpensTheFocusedCharacter();
    void enterSendsWithoutTheLeadingCharacter_data();
    void enterSendsWithoutTheLeadingCharacter();
    void rightClickOnTheMemoEmptiesIt();
    void unreachableGameSaysNotInBattle();
};

void TestBattleChat::layoutMatchesTheGame() {
    Panel p;
    QCOMPARE(p.panel.geometry(), QRect(264, 24, 326, 406));
    QCOMPARE(p.panel.XPGroupBox15->size(), QSize(156, 245));
    QCOMPARE(p.panel.XPGroupBox16->size(), QSize(156, 245));
    QCOMPARE(p.panel.MemoChatInBattle->size(), QSize(305, 89));
    QCOMPARE(p.panel.XPGroupBox15->title(), u"Команда:"_qs);
    QCOMPARE(p.panel.XPLabel17->text(), u"Ссылка на лог боя тут"_qs);
    QCOMPARE(p.panel.XPButton51->text(), u"Обновить..."_qs);
    p.panel.XPButton52->click();
    QVERIFY(!p.panel.isVisible());
    QVERIFY(p.panel.hiddenFlag());
}

void TestBattleChat::picksStayWithinOneTeam() {
    Panel p;
    p.panel.List1->item(0)->setSelected(true);
    p.panel.List1->item(1)->setSelected(true);
    p.press(p.panel.List2->viewport());
    QVERIFY(p.panel.List1->selectedItems().isEmpty());
    p.panel.List2->item(0)->setSelected(true);
    p.panel.List1->clear(); // an empty list still takes the other's picks away
    p.press(p.panel.List1->viewport());
    QVERIFY(p.panel.List2->selectedItems().isEmpty());
    p.panel.List2->item(0)->setSelected(true);
    p.press(p.panel.MemoChatInBattle->viewport());
    QVERIFY(p.panel.List2->selectedItems().isEmpty());
    // A right-click is no click: the picks stay for the prefixes it puts in.
    p.panel.List2->item(0)->setSelected(true);
    QTest::mouseClick(p.panel.MemoChatInBattle->viewport(), Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseClick(p.panel.List1->viewport(), Qt::RightButton, {}, QPoint(3, 3));
    QCOMPARE(p.panel.List2->selectedItems().size(), 1);
}

void TestBattleChat::doubleClickOpensTheFocusedCharacter() {
    Panel p;
    p.panel.List1->setCurrentRow(1);
    emit p.panel.List1->itemDoubleClicked(p.panel.List1->item(1));
    // The current server; the name can't add keys to the query.
    QCOMPARE(p.opened, QStringList{kBase + u"inf.pl?login=a%26b"_qs});
    p.panel.List1->clear();
    emit p.panel.List1->itemDoubleClicked(nullptr);
    emit p.panel.List1->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(p.opened.size(), 1);
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), QString());
}

void TestBattleChat::enterSendsWithoutTheLeadingCharacter_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");
    QTest::newRow("one character") << u"x"_qs << QString();
    QTest::newRow("typed by hand") << u"hello"_qs << u"ello"_qs;
    QTest::newRow("prefix, then typed") << u" private [a&b] 5%"_qs << u"private [a&b] 5%25"_qs;
    QTest::newRow("prefix only") << u" private [Вася] "_qs << u"private [Вася] "_qs;
}

void TestBattleChat::enterSendsWithoutTheLeadingCharacter() {
    QFETCH(QString, memo);
    QFETCH(QString, text);
    Panel p;
    p.panel.MemoChatInBattle->setPlainText(memo);
    QTest::keyClick(p.panel.MemoChatInBattle, Qt::Key_Return);
    QCOMPARE(p.webChat.requests.size(), 1);
    QCOMPARE(p.webChat.requests.first().address,
             kBase + u"ch.pl?color=Navy&sys=&om=&lid=&text="_qs + text);
    QCOMPARE(p.panel.MemoChatInBattle->toPlainText(), QString());
}

void TestBattleChat::rightClickOnTheMemoEmptiesIt() {
    Panel p;
    p.panel.MemoChatInBattle->setPlainText(u"draft"_qs);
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
    QTRY_VERIFY_WITH_TIMEOUT(!p.panel.busy(), 20000);
    QCOMPARE(p.cfg.alerts.messages, QStringList{u"Вы не в бою!"_qs});
    QVERIFY(!p.panel.isVisible());
    QVERIFY(p.panel.hiddenFlag());
    QCOMPARE(p.cfg.log.lines().size(), 1);
    QVERIFY(
        p.cfg.log.lines().first().endsWith(u" Ошибка связи: "_qs + kBase + u"inf.pl?login=Ann"_qs));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

QTEST_MAIN(TestBattleChat)
#include "tst_battlechat.moc"
