/*
 * End-to-end tests that put items on and take them off through the backpack and take-off panels,
 * with one logged-in session that all three tests share in order. worldList rebuilds from the
 * world's own inventory what the backpack panel should show: the wearable names, up to 25, and a
 * heading with the total weight out of 40. listMatchesTheWorld polls until the panel's shown rows
 * and heading equal that, with "Пусто.." expected when nothing is wearable. The tests rely on one
 * another: the first opens the panel, the second puts an item on and the third takes items off.
 */
#include "actions/backpackpanel.h"
#include "actions/takeoffpanel.h"
#include "app/form1.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "session/accounts.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;

namespace {

// The character logged in at the start; every check reads its inventory from the world.
const QString kLogin = QStringLiteral("Тестер");

// Lets literals with Cyrillic text be written as plain UTF-8 char strings.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// Dressing through the real panels, the real engine and the world's own inventory.
class TestEquipmentSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void putOnListsTheWorldsItems();
    void rowClickPutsTheItemOnAtTheWorld();
    void takeOffFillsTheList();

private:
    // The names the world's backpack offers to put on, in its order, and the heading.
    QStringList worldList(QString* heading = nullptr);
    QStringList panelRows();
    bool listMatchesTheWorld(int timeoutMs = 15000);
    // The world reports worn items as an object keyed by slot, such as "w9", which
    // takeOffFillsTheList empties.
    QJsonObject worn() { return m_e2e.world.character(kLogin).value(s("worn")).toObject(); }

    E2eFixture m_e2e;
};

void TestEquipmentSession::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    QVERIFY(m_e2e.makeProgramFolder());
    // Only the main window is built; these tests never use W2.
    m_e2e.buildWindows({.secondWindow = false});
    QVERIFY(m_e2e.logInOnline(kLogin, s("test123")));
}

void TestEquipmentSession::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

QStringList TestEquipmentSession::worldList(QString* heading) {
    const QJsonArray backpack = m_e2e.world.character(kLogin).value(s("backpack")).toArray();
    QStringList names;
    int weight = 0;
    // Weight counts every backpack item, wearable or not, while names stop at 25; items weighing
    // 3, 5 and 2 give "Рюкзак: 10/40".
    for (const auto& v : backpack) {
        const QJsonObject item = v.toObject();
        weight += item.value(s("weight")).toInt();
        if (item.value(s("wearable")).toBool() && names.size() < 25)
            names << item.value(s("name")).toString();
    }
    if (heading)
        *heading = s("Рюкзак: %1/40").arg(weight);
    return names;
}

QStringList TestEquipmentSession::panelRows() {
    QStringList rows;
    BackpackPanel& panel = m_e2e.window->backpack();
    // Hidden rows are unused slots; the shown ones are taken in row order.
    for (int k = 1; k <= kBackpackRows; ++k)
        if (!panel.row(k)->isHidden())
            rows << panel.row(k)->text();
    return rows;
}

bool TestEquipmentSession::listMatchesTheWorld(int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            QString heading;
            const QStringList expected = worldList(&heading);
            // An empty wearable list is shown as a single "Пусто.." row, so that is what is
            // expected then.
            return panelRows() == (expected.isEmpty() ? QStringList{s("Пусто..")} : expected) &&
                   m_e2e.window->backpack().XPLabel14()->text() == heading;
        },
        timeoutMs);
}

void TestEquipmentSession::putOnListsTheWorldsItems() {
    auto* label = m_e2e.window->findChild<QLabel*>(s("XPLabel13"));
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(m_e2e.window->backpack().isVisible());
    QString heading;
    const QStringList expected = worldList(&heading);
    QVERIFY(expected.size() >= 3);
    QVERIFY2(listMatchesTheWorld(), qPrintable(panelRows().join(u'|')));
    // The panel is 57 px for one row plus 16 px for each further row; with 3 rows that is 89.
    QCOMPARE(m_e2e.window->backpack().height(), 57 + 16 * (int(expected.size()) - 1));
    // The world's shield has "&" in its name; the row shows it as written.
    QVERIFY(panelRows().contains(s("Щит «Рыцарь & Дракон»")));
}

void TestEquipmentSession::rowClickPutsTheItemOnAtTheWorld() {
    const QStringList before = panelRows();
    const QString second = before.value(1);
    const int since = m_e2e.world.lastSeq();
    // Row 2 is clicked, so before.value(1) is its name; the wait ends when that name appears among
    // the worn values.
    QTest::mouseClick(m_e2e.window->backpack().row(2), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QStringList(worn().toVariantMap().keys()).size() > 0 &&
                                 worn().toVariantMap().values().contains(second),
                             15000);
    QVERIFY2(listMatchesTheWorld(), qPrintable(panelRows().join(u'|')));
    QVERIFY(!panelRows().contains(second));
    // The row's put-on request and the battle page post both reached the world as built.
    const QJsonArray entries = m_e2e.world.waitForRequests(2, since);
    QStringList sent;
    for (const auto& e : entries) {
        const QJsonObject o = e.toObject();
        sent << o.value(s("method")).toString() + u' ' + o.value(s("path")).toString() + u'?' +
                    o.value(s("query")).toString() + u' ' +
                    QString::fromLatin1(
                        QByteArray::fromHex(o.value(s("body_hex")).toString().toLatin1()));
    }
    const QString all = sent.join(u'\n');
    const auto sentLine = [&](const char* pattern) {
        return QRegularExpression(s(pattern), QRegularExpression::MultilineOption)
            .match(all)
            .hasMatch();
    };
    // A GET to main.pl whose query has set, n, tmp and a trailing bare number; the line ends at
    // the space before its empty body.
    QVERIFY2(sentLine("^GET /main\\.pl\\?set=\\w+&n=\\d+&tmp=\\d+&\\d+ $"), qPrintable(all));
    // A POST to battle.pl with an empty query and the body battle=<number>.
    QVERIFY2(sentLine("^POST /battle\\.pl\\? battle=\\d+$"), qPrintable(all));
}

void TestEquipmentSession::takeOffFillsTheList() {
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(s("XPLabel5")), Qt::LeftButton);
    QVERIFY(m_e2e.window->takeOff().isVisible());
    const QString helmet = worn().value(s("w9")).toString();
    QVERIFY(!helmet.isEmpty());
    // XPButton25 takes off the item in slot w9; it must then be listed in the backpack again.
    QTest::mouseClick(m_e2e.window->takeOff().findChild<QPushButton*>(s("XPButton25")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!worn().contains(s("w9")), 15000);
    QVERIFY2(listMatchesTheWorld(), qPrintable(panelRows().join(u'|')));
    QVERIFY(panelRows().contains(helmet));

    // XPButton36 takes off every worn item, and the take-off panel stays open afterwards.
    QTest::mouseClick(m_e2e.window->takeOff().findChild<QPushButton*>(s("XPButton36")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(worn().isEmpty(), 15000);
    QVERIFY2(listMatchesTheWorld(), qPrintable(panelRows().join(u'|')));
    QVERIFY(m_e2e.window->takeOff().isVisible());
}

ORVIX_ENGINE_TEST_MAIN(TestEquipmentSession)
#include "tst_e2e_equipment.moc"
