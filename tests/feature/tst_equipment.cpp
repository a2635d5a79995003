/*
 * Drives the backpack and take-off panels through a rig that has two fake browsers. webRuk serves
 * backpack pages built here as DOM trees, and webB records the game navigation that putting an
 * item on or taking one off sends. Each test builds a Rig, triggers a refresh or a click, and
 * hands a page to pageArrives. It then checks row captions, panel height, button positions and the
 * requests, which describe renders as text. Trailing digits are masked in those requests, so
 * cache-busting numbers never affect a comparison.
 */
#include "actions/backpackpanel.h"
#include "actions/takeoffpanel.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "fakebrowser.h"
#include "session/gamenavigation.h"

#include "accessiblename.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace orvix;
using Kind = FakeBrowser::Request::Kind;

namespace {

// The game browser's location is set under this base, so each expected address is written as kBase
// plus a relative path.
const QString kBase = QStringLiteral("http://ysmercity.tarvo.test/");

// Builds a QString from a UTF-8 literal, which the Cyrillic captions and page text need.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Makes a bare DOM node; element and text fill in the kind, attributes and children on top of it.
DomNode node(DomNode::Kind kind, const QString& name, const QString& text = {}) {
    DomNode n;
    n.kind = kind;
    n.name = name;
    n.text = text;
    return n;
}
DomNode element(const char* name, QList<std::pair<QString, QString>> attrs = {},
                QList<DomNode> children = {}) {
    DomNode n = node(DomNode::Kind::Element, QString::fromLatin1(name));
    n.attributes = std::move(attrs);
    n.children = std::move(children);
    return n;
}
DomNode text(const QString& t) {
    return node(DomNode::Kind::Text, {}, t);
}

// The live tree of a backpack page with `wearable` items that can be put on and one that can't.
std::shared_ptr<const DomTree> backpackPage(int wearable, bool marker = true,
                                            const QString& firstName = {},
                                            QList<DomNode> weight = {}) {
    DomNode body = element("BODY");
    // Without a given weight the heading reads "Рюкзак (масса: 9/40)", and the panel turns that
    // into "Рюкзак: 9/40".
    if (weight.isEmpty())
        weight << text(s("9/40"));
    weight.prepend(text(s("Рюкзак (масса: ")));
    weight << text(s(")"));
    body.children << element("B", {}, weight);
    // The comment node holding "Рюкзак" marks the page as a backpack page; with marker false the
    // same items are present, yet the panel fills no captions.
    if (marker)
        body.children << node(DomNode::Kind::Comment, {}, s("Рюкзак"));
    // Each item is an optional "надеть" link, then a named link, a slot FONT and a BR. For id 2
    // the put-on link is main.pl?set=2&n=72&tmp=5, which rowClickPutsTheItemOn expects.
    const auto item = [&](const QString& id, const QString& name, bool canPutOn) {
        if (canPutOn)
            body.children << element("A", {{s("href"), s("main.pl?set=%1&n=7%1&tmp=5").arg(id)}},
                                     {text(s("надеть"))});
        body.children << element("A",
                                 {{s("href"), s("/encicl/object/%1.html").arg(id)},
                                  {s("target"), s("_blank")}},
                                 {text(name)})
                      << element("FONT", {}, {text(s("Слот"))}) << element("BR");
    };
    // Item 0 never gets a put-on link, so it must never become a row; with wearable 0 the panel
    // shows "Пусто.." instead.
    item(s("0"), s("Эликсир"), false);
    for (int k = 1; k <= wearable; ++k)
        item(QString::number(k), k == 1 && !firstName.isEmpty() ? firstName : s("Вещь %1").arg(k),
             true);
    return DomTree::fromNodes(element("HTML", {}, {element("HEAD"), body}));
}

// Members are built in declaration order: nav needs webB and hosts, the log reports to alerts, and
// both panels are children of window.
struct Rig {
    TempWorkDir dir;
    FakeBrowser webB, webRuk;
    Hosts hosts;
    GameNavigation nav{webB, hosts};
    RecordingAlerts alerts;
    DiagnosticLog log{alerts};
    QWidget window;
    BackpackPanel backpack{webRuk, nav, log, &window};
    TakeOffPanel takeOff{nav,
                         [this] {
                             // The take-off callback refreshes the backpack only while it is
                             // shown, which takeOffButtons checks in both states.
                             if (!backpack.isHidden())
                                 backpack.RefreshBackpack();
                         },
                         &window};
    Rig() {
        webB.location = kBase + s("main.pl");
        window.resize(602, 515);
        window.show();
    }
    // The page is read on a worker thread; its result is in once the buffer holds the page or
    // the log has the failure.
    void pageArrives(std::shared_ptr<const DomTree> page) {
        webRuk.document = std::move(page);
        // The line count is taken first, so a new failure line is noticed even when the log
        // already had lines.
        const qsizetype logged = log.lines().size();
        emit webRuk.DocumentComplete(webRuk.location);
        // Waits up to 10 s for either the memo to hold the page or a new log line, whichever the
        // reading produces.
        QVERIFY(QTest::qWaitFor(
            [&] { return !backpack.MemoRuk().text().isEmpty() || log.lines().size() > logged; },
            10000));
    }
    QStringList shownRows() const {
        // Collects the captions of visible rows, from 1 to kBackpackRows, in order.
        QStringList rows;
        for (int k = 1; k <= kBackpackRows; ++k)
            if (!backpack.row(k)->isHidden())
                rows << backpack.row(k)->text();
        return rows;
    }
};

// The cache-buster at the end of an address or body, replaced by "#".
QString masked(QString text) {
    // Replaces only the final run of digits. For example, main.pl?edit=1&123 becomes
    // main.pl?edit=1&# and battle=7 becomes battle=#. An address ending in a letter, such as
    // setdown=all, is left alone.
    static const QRegularExpression buster(QStringLiteral("\\d+$"));
    return text.replace(buster, QStringLiteral("#"));
}

QStringList describe(const QList<FakeBrowser::Request>& requests) {
    // Gives one line per request: a post with its address, frame and CP1251-decoded body; an
    // in-frame open with frame and address; anything else as a load.
    QStringList out;
    for (const auto& r : requests) {
        if (r.kind == Kind::Post)
            out << s("post %1 %2 %3").arg(r.address, r.frame, masked(cp1251::decode(r.body)));
        else if (r.kind == Kind::NavigateInFrame)
            out << s("open %1 %2").arg(r.frame, masked(r.address));
        else
            out << s("load %1").arg(masked(r.address));
    }
    return out;
}

} // namespace

class TestEquipment : public QObject {
    Q_OBJECT
private slots:
    void refreshLoadsTheBackpackPage();
    void listFillsRowsAndSizesThePanel_data();
    void listFillsRowsAndSizesThePanel();
    void rowClickPutsTheItemOn();
    void secondClickWaitsForTheNewList();
    void headingShowsPageTextAsText();
    void failedCaptureShowsTheEmptyList();
    void markupInANameIsShownAsText();
    void takeOffButtons_data();
    void takeOffButtons();
};

void TestEquipment::refreshLoadsTheBackpackPage() {
    // A refresh sends one load of main.pl?edit=1& plus a buster and shows a single "Проверка..."
    // row. The panel is 57 tall with the button at 35, and nothing goes to the game browser.
    Rig rig;
    rig.backpack.RefreshBackpack();
    QCOMPARE(describe(rig.webRuk.requests),
             QStringList{s("load ") + kBase + s("main.pl?edit=1&#")});
    QCOMPARE(rig.backpack.height(), 57);
    QCOMPARE(rig.backpack.XPButton49()->y(), 35);
    QCOMPARE(rig.backpack.row(1)->text(), s("Проверка..."));
    QVERIFY(rig.backpack.row(2)->isHidden() && rig.backpack.row(3)->isHidden());
    QVERIFY(rig.webB.requests.isEmpty());
}

void TestEquipment::listFillsRowsAndSizesThePanel_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("first");
    // Height grows 16 px per row from 57, so 16 rows give 57 + 15·16 = 297 and 25 rows give 441.
    // Thirty wearable items still fill only 25 rows.
    QTest::newRow("30 show 25") << 30 << true << 25 << 441 << s("Вещь 1");
    QTest::newRow("16") << 16 << true << 16 << 297 << s("Вещь 1");
    QTest::newRow("one") << 1 << true << 1 << 57 << s("Вещь 1");
    QTest::newRow("none to put on") << 0 << true << 1 << 57 << s("Пусто..");
    // Without the marker, row 1 stays empty and the heading keeps its plain caption.
    QTest::newRow("not a backpack page") << 3 << false << 1 << 57 << QString();
}

void TestEquipment::listFillsRowsAndSizesThePanel() {
    QFETCH(int, items);
    QFETCH(bool, marker);
    QFETCH(int, rows);
    QFETCH(int, height);
    QFETCH(QString, first);
    Rig rig;
    rig.backpack.show();
    rig.backpack.RefreshBackpack();
    rig.pageArrives(backpackPage(items, marker));
    QCOMPARE(rig.backpack.row(1)->text(), first);
    QCOMPARE(rig.backpack.height(), height);
    if (!marker) {
        // Not a backpack page: every caption empty, visibility as the refresh left it.
        for (int k = 1; k <= kBackpackRows; ++k)
            QCOMPARE(rig.backpack.row(k)->text(), QString());
        QCOMPARE(rig.backpack.XPLabel14()->text(), s("Рюкзак"));
        return;
    }
    QCOMPARE(rig.shownRows().size(), rows);
    QCOMPARE(rig.backpack.XPLabel14()->text(), s("Рюкзак: 9/40"));
    // Both buttons sit 22 px above the bottom, e.g. at 35 in a 57-high panel.
    QCOMPARE(rig.backpack.XPButton49()->y(), height - 22);
    QCOMPARE(rig.backpack.XPButton50()->y(), height - 22);
    if (items >= 16) {
        QCOMPARE(rig.backpack.row(16)->text(), s("Вещь 16"));
        // Row k sits at 15 + 16·(k−1), so row 16 is at 255.
        QCOMPARE(rig.backpack.row(16)->y(), 255);
        QCOMPARE(rig.backpack.row(16)->objectName(), s("XPPanel26"));
    }
    // The memo holds the captured page as markup, which starts with the indented HTML tag.
    QCOMPARE(rig.backpack.MemoRuk().text().left(8), s("  <HTML>"));
}

void TestEquipment::rowClickPutsTheItemOn() {
    Rig rig;
    rig.backpack.show();
    // A row that was never filled sends nothing.
    QTest::mouseClick(rig.backpack.row(1), Qt::LeftButton);
    QVERIFY(rig.webRuk.requests.isEmpty() && rig.webB.requests.isEmpty());

    rig.backpack.RefreshBackpack();
    rig.pageArrives(backpackPage(3));
    // The put-on address is taken relative from item 2's link; only its tmp digits may vary.
    const QString address = rig.backpack.putOnAddress(2);
    QVERIFY2(QRegularExpression(s("^main\\.pl\\?set=2&n=72&tmp=\\d+$")).match(address).hasMatch(),
             qPrintable(address));
    rig.webRuk.requests.clear();
    QTest::mouseClick(rig.backpack.row(2), Qt::LeftButton);
    QCOMPARE(rig.webRuk.requests.size(), 1);
    const QString sent = rig.webRuk.requests[0].address;
    // The click loads kBase plus that address, then '&' and a run of digits, on the backpack
    // browser.
    QVERIFY2(sent.startsWith(kBase + address + u'&'), qPrintable(sent));
    QVERIFY(QRegularExpression(s("&\\d+$")).match(sent).hasMatch());
    // The same click posts to battle.pl in the main frame of the game browser.
    QCOMPARE(describe(rig.webB.requests),
             QStringList{s("post ") + kBase + s("battle.pl main battle=#")});

    // The next reading overwrites the addresses; a shorter list keeps the older ones below it.
    rig.pageArrives(backpackPage(1));
    QCOMPARE(rig.shownRows(), QStringList{s("Вещь 1")});
    // Row 2 was hidden by the shorter list but keeps item 2's address.
    QCOMPARE(rig.backpack.putOnAddress(2), address);
}

void TestEquipment::secondClickWaitsForTheNewList() {
    Rig rig;
    rig.backpack.show();
    rig.backpack.RefreshBackpack();
    rig.pageArrives(backpackPage(3));
    rig.webRuk.requests.clear();
    // A double click: the first click puts item 1 on; the list under the pointer is stale.
    QTest::mouseClick(rig.backpack.row(1), Qt::LeftButton);
    QTest::mouseClick(rig.backpack.row(1), Qt::LeftButton);
    QTest::mouseClick(rig.backpack.row(2), Qt::LeftButton);
    // Only the first click reaches the game; later clicks, on the same row or another, are dropped
    // until a page is read.
    QCOMPARE(rig.webRuk.requests.size(), 1);
    QVERIFY(rig.webRuk.requests[0].address.startsWith(kBase + s("main.pl?set=1&")));
    QCOMPARE(rig.webB.requests.size(), 1);

    // The game's answer is read: the rows take clicks again.
    rig.pageArrives(backpackPage(2));
    // After the reply is read, a click is accepted again and uses the new list's item 2.
    QTest::mouseClick(rig.backpack.row(2), Qt::LeftButton);
    QCOMPARE(rig.webRuk.requests.size(), 2);
    QVERIFY(rig.webRuk.requests[1].address.startsWith(kBase + s("main.pl?set=2&")));
    // An answer that is no backpack page is a reading too.
    rig.pageArrives(backpackPage(2, false));
    rig.pageArrives(backpackPage(2));
    QTest::mouseClick(rig.backpack.row(1), Qt::LeftButton);
    // The count reaches 3, so the foreign page followed by a backpack page left the rows open to
    // clicks.
    QCOMPARE(rig.webRuk.requests.size(), 3);
}

void TestEquipment::headingShowsPageTextAsText() {
    Rig rig;
    // The page's weight holds markup of its own: it is shown as the characters it is.
    rig.backpack.RefreshBackpack();
    rig.pageArrives(backpackPage(1, true, {}, {element("I", {}, {text(s("9"))}), text(s("/40"))}));
    QLabel* heading = rig.backpack.XPLabel14();
    // The caption, the shown text and the accessible name all carry the tags as literal
    // characters.
    QCOMPARE(heading->text(), s("Рюкзак: <I>9</I>/40"));
    QCOMPARE(ShownText(heading), s("Рюкзак: <I>9</I>/40"));
    QCOMPARE(AccessibleName(heading), s("Рюкзак: <I>9</I>/40"));
}

void TestEquipment::markupInANameIsShownAsText() {
    // A page's item name is text, whatever it looks like; as markup it could pull in pictures.
    Rig rig;
    // The name carries tags and an image reference that points at a local file.
    const QString name = s("<i>Меч</i><img src=\"file:///etc/passwd\">");
    rig.backpack.RefreshBackpack();
    rig.pageArrives(backpackPage(1, true, name));
    const ClickLabel* row = rig.backpack.row(1);
    QCOMPARE(row->text(), name);
    // The row's size hint covers the full advance of the raw string, which holds only when the
    // tags are laid out as characters.
    QVERIFY(row->sizeHint().width() >= row->fontMetrics().horizontalAdvance(name));
}

void TestEquipment::failedCaptureShowsTheEmptyList() {
    // A page that can't be read lists nothing, and says so rather than leaving a blank panel.
    Rig rig;
    rig.backpack.show();
    rig.backpack.RefreshBackpack();
    // A null document is a failed reading; the wait in pageArrives ends on the new log line.
    rig.pageArrives(nullptr);
    QCOMPARE(rig.backpack.row(1)->text(), s("Пусто.."));
    QVERIFY(rig.backpack.row(1)->isVisible());
    QCOMPARE(rig.shownRows(), QStringList{s("Пусто..")});
    // The panel falls back to its one-row height of 57.
    QCOMPARE(rig.backpack.height(), 57);
    QCOMPARE(rig.log.lines().size(), 1);
    QVERIFY(rig.log.lines()[0].endsWith(s("Ошибка - Главный парсер")));
}

void TestEquipment::takeOffButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("open");
    // Each button opens main.pl?setdown=w plus its code, then '&' and a buster, in the main frame;
    // the "Все" row has no buster.
    const QList<std::tuple<const char*, const char*, const char*>> table = {
        {"XPButton25", "Шапка", "9"},  {"XPButton28", "Клипсы", "1"}, {"XPButton26", "Кулон", "2"},
        {"XPButton30", "Щит", "10"},   {"XPButton31", "Пушка", "3"},  {"XPButton27", "Бронь", "4"},
        {"XPButton37", "Перчи", "11"}, {"XPButton29", "Тапы", "12"},  {"XPButton32", "к1", "6"},
        {"XPButton33", "к2", "7"},     {"XPButton34", "к3", "8"}};
    for (const auto& [button, caption, code] : table)
        QTest::newRow(caption) << s(button) << s(caption)
                               << s("main.pl?setdown=w%1&#").arg(s(code));
    QTest::newRow("Все") << s("XPButton36") << s("Все") << s("main.pl?setdown=all");
}

void TestEquipment::takeOffButtons() {
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, open);
    Rig rig;
    // Toggle makes the take-off panel visible, which both halves of the test then check.
    rig.takeOff.Toggle();
    auto* b = rig.takeOff.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    // A take-off is always an open followed by a post of top=Вернуться to main.pl in the main
    // frame.
    const QStringList expected = {s("open main ") + open,
                                  s("post ") + kBase + s("main.pl main top=Вернуться")};
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(describe(rig.webB.requests), expected);
    QVERIFY(rig.webRuk.requests.isEmpty()); // the backpack panel is hidden
    QVERIFY(rig.takeOff.isVisible());
    // The body goes out as CP1251 bytes, not UTF-8.
    QCOMPARE(rig.webB.requests[1].body, cp1251::encode(s("top=Вернуться")));

    // With the backpack shown, its list is loaded again after the take-off.
    rig.webB.requests.clear();
    // Showing the backpack makes the refresh callback fire, adding one load on webRuk.
    rig.backpack.show();
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(describe(rig.webB.requests), expected);
    QCOMPARE(describe(rig.webRuk.requests),
             QStringList{s("load ") + kBase + s("main.pl?edit=1&#")});
    QVERIFY(rig.takeOff.isVisible());
}

// Qt Test's entry point, which creates the application and runs every slot.
QTEST_MAIN(TestEquipment)
#include "tst_equipment.moc"
