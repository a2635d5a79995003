/*
 * Tests InfoLinks' menu actions and its character-search panel. The Links fixture has two hooks:
 * one records each address the actions would open, and the other counts calls in mainForward.
 * entry finds an action the way a user would, by following captions through submenus. The data
 * rows pair each caption path with the address its action must open, and each row's tag must equal
 * that action's object name. The search tests type into the panel's field and check the clipboard,
 * the opened address, and what the panel keeps for the next search.
 */
#include "core/hosts.h"
#include "info/infolinks.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

using namespace orvix;

namespace {

// The link actions over a recorder of what W2 would load.
struct Links {
    Hosts hosts;
    QWidget window;
    QStringList opened;
    int mainForward = 0;
    InfoLinks links{
        hosts,
        InfoLinks::Hooks{[this](const QString& a) { opened << a; }, [this] { ++mainForward; }},
        &window};
    // The window is shown so that panel visibility checks mean something.
    Links() {
        window.resize(602, 500);
        window.show();
    }
};

// The entry under the path of captions, as a user would pick it.
QAction* entry(QMenu* menu, const QStringList& path) {
    // Matches the first caption, then recurses into its submenu with the rest of the path. For
    // {"Форумы", "Форум Krall"} it finds "Форумы" and then searches that submenu. It returns null
    // when a caption is missing, or when a caption before the last one has no submenu.
    for (QAction* a : menu->actions()) {
        if (a->text() != path.first())
            continue;
        if (path.size() == 1)
            return a;
        return a->menu() ? entry(a->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

} // namespace

class TestInfoLinks : public QObject {
    Q_OBJECT
private slots:
    void everyLinkLoadsItsAddress_data();
    void everyLinkLoadsItsAddress();
    void searchOpensTheCharacterPage_data();
    void searchOpensTheCharacterPage();
    void searchPanelOpensOverTheGame();
};

void TestInfoLinks::everyLinkLoadsItsAddress_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("address");
    // The row name doubles as the expected object name, which the test compares through
    // currentDataTag.
    const auto row = [](const char* name, QStringList path, const char* address) {
        QTest::newRow(name) << path << QString::fromUtf8(address);
    };
    row("ForumHalden", {u"Форумы"_qs, u"Форум Halden"_qs}, "http://www.tarvo.test/forum/");
    row("ForumYsmer", {u"Форумы"_qs, u"Форум Ysmer"_qs}, "http://ysmercity.tarvo.test/forum/");
    row("ForumKrall", {u"Форумы"_qs, u"Форум Krall"_qs}, "http://krallcity.tarvo.test/forum/");
    row("ForumBruvik", {u"Форумы"_qs, u"Форум Bruvik"_qs}, "http://bruvikcity.tarvo.test/forum/");
    row("ForumOrvix", {u"Форумы"_qs, u"Форум Orvix"_qs},
        "http://forum.gamehub.test/forumdisplay.php?&forumid=7");
    row("magHalden", {u"Магазины"_qs, u"Магазин Halden"_qs},
        "http://www.orvix.test/tarvo/shops/haldenc-knifes.shtml");
    row("magYsmer", {u"Магазины"_qs, u"Магазин Ysmer"_qs},
        "http://www.orvix.test/tarvo/shops/yc-knifes.shtml");
    row("magKrall", {u"Магазины"_qs, u"Магазин Krall"_qs},
        "http://www.orvix.test/tarvo/shops/krallc-knifes.shtml");
    row("magBruvik", {u"Магазины"_qs, u"Магазин Bruvik"_qs},
        "http://www.orvix.test/tarvo/shops/bruvikc-knifes.shtml");
    row("gazPellum", {u"Газеты"_qs, u"Pellum"_qs}, "http://www.orvix.test/tarvo/news/");
    // A path of one caption: the entry sits directly in the top menu.
    row("encl", {u"Энцклопедия"_qs}, "http://www.orvix.test/tarvo/enc/");
    row("rasch", {u"Рас. опыта"_qs}, "http://sh-logs.test/table/");
}

void TestInfoLinks::everyLinkLoadsItsAddress() {
    QFETCH(QStringList, path);
    QFETCH(QString, address);
    Links l;
    // The main window's menu and W2's are filled alike and hold the same actions.
    QMenu mainMenu, w2Menu;
    l.links.FillMenu(&mainMenu);
    // Filling two menus must put the same QAction objects in both, as the pointer comparison below
    // checks.
    l.links.FillMenu(&w2Menu);
    QAction* fromMain = entry(&mainMenu, path);
    QAction* fromW2 = entry(&w2Menu, path);
    QVERIFY(fromMain);
    QCOMPARE(fromW2, fromMain);
    QCOMPARE(fromMain->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    fromMain->trigger();
    fromW2->trigger();
    // Each of the two triggers opens the same address once.
    QCOMPARE(l.opened, (QStringList{address, address}));
}

void TestInfoLinks::searchOpensTheCharacterPage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    // An empty name still opens the page, with an empty login value.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank and Cyrillic") << u"Ёжик в тумане"_qs << u"Ёжик в тумане"_qs;
    QTest::newRow("query characters") << u"a&b#c%d+e"_qs << u"a%26b%23c%25d%2Be"_qs;
}

void TestInfoLinks::searchOpensTheCharacterPage() {
    QFETCH(QString, name);
    QFETCH(QString, query);
    Links l;
    l.links.FindCharExecute();
    l.links.panel().EditChar->setText(name);
    // Return in the field hides the panel, copies "private [name] " and opens the character page.
    QTest::keyClick(l.links.panel().EditChar, Qt::Key_Return);
    QVERIFY(!l.links.panel().isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private ["_qs + name + u"] "_qs);
    QCOMPARE(l.opened, QStringList{u"http://www.tarvo.test/inf.pl?login="_qs + query});
    // The field keeps the last search for the next one.
    l.links.FindCharExecute();
    // The field still holds the previous name when the panel opens again.
    QCOMPARE(l.links.panel().EditChar->text(), name);
    // XPButton48 searches again with the kept name, so a second address is opened.
    l.links.panel().XPButton48->click();
    QCOMPARE(l.opened.size(), 2);
}

void TestInfoLinks::searchPanelOpensOverTheGame() {
    Links l;
    QMenu menu;
    l.links.FillMenu(&menu);
    QAction* find = entry(&menu, {u"Найти чара..."_qs});
    QVERIFY(find);
    QCOMPARE(menu.actions().first(), find);
    find->trigger();
    // Opening the panel calls the second hook exactly once.
    QCOMPARE(l.mainForward, 1);
    QVERIFY(l.links.panel().isVisible());
    // The panel opens at a fixed place and size inside the window.
    QCOMPARE(l.links.panel().geometry(), QRect(272, 144, 249, 65));
    QVERIFY(l.opened.isEmpty());
    // XPButton47 hides the panel without opening anything.
    l.links.panel().XPButton47->click();
    QVERIFY(!l.links.panel().isVisible());
    QVERIFY(l.opened.isEmpty());
}

QTEST_MAIN(TestInfoLinks)
#include "tst_infolinks.moc"
