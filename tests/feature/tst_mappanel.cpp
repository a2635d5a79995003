#include "actions/mappanel.h"
#include "fakebrowser.h"
#include "session/gamenavigation.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace orvix;

class TestMapPanel : public QObject {
    Q_OBJECT
private slots:
    void togglesAndCloses();
    void beginnersSubPanelStaysAsLeft();
    void beginnersSubPanelCoversTheSevenHallButtons();
    void buttonsHaveTheirCaptionsAndSizes();
    void dragsByItsFreeBackgroundOnly();
};

namespace {

struct Rig {
    QWidget window;
    FakeBrowser webB;
    Hosts hosts;
    GameNavigation nav{webB, hosts};
    MapPanel map{nav, &window};
    QPushButton* button(const char* name) {
        return map.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    Rig() {
        window.resize(602, 515);
        window.show();
    }
};

} // namespace

void TestMapPanel::togglesAndCloses() {
    Rig rig;
    QVERIFY(!rig.map.isVisible());
    rig.map.Toggle();
    QVERIFY(rig.map.isVisible());
    QCOMPARE(rig.map.geometry(), QRect(264, 26, 241, 231));
    rig.button("XPButton44")->click(); // "X"
    QVERIFY(!rig.map.isVisible());
    rig.map.Toggle(); // one click opens it again
    QVERIFY(rig.map.isVisible());

    rig.button("XPButton19")->click(); // "ЗАГС" does nothing
    QVERIFY(rig.map.isVisible());
    QVERIFY(rig.webB.requests.isEmpty());
    rig.button("XPButton13")->click(); // the square leaves the map open
    QVERIFY(rig.map.isVisible());
    QCOMPARE(rig.webB.requests.size(), 2);
    rig.button("XPButton14")->click();
    QVERIFY(!rig.map.isVisible());
    QVERIFY(rig.map.hiddenFlag());
}

void TestMapPanel::beginnersSubPanelStaysAsLeft() {
    Rig rig;
    rig.map.Toggle();
    FloatingPanel* msml = rig.map.PanelMsml();
    rig.button("XPButton5")->click();
    QVERIFY(msml->isVisible());
    rig.button("XPButton22")->click(); // closes the whole map
    QVERIFY(!rig.map.isVisible());
    rig.map.Toggle();
    QVERIFY(msml->isVisible()); // still marked shown
    rig.button("XPButton5")->click();
    QVERIFY(!msml->isVisible());
}

void TestMapPanel::beginnersSubPanelCoversTheSevenHallButtons() {
    Rig rig;
    rig.map.Toggle();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    FloatingPanel* msml = rig.map.PanelMsml();
    const auto onMap = [&](QWidget* w) { return QRect(w->mapTo(&rig.map, QPoint()), w->size()); };
    // The building's column: group box at 8, buttons 8 further in, 97 wide, 16 apart.
    const QRect opener = onMap(rig.button("XPButton5"));
    QCOMPARE(opener.left(), 16);
    QRect hall;
    for (const char* name : {"XPButton6", "XPButton7", "XPButton8", "XPButton9", "XPButton10",
                             "XPButton11", "XPButton12"})
        hall |= onMap(rig.button(name));
    QCOMPARE(hall.left(), 16);
    QCOMPARE(hall.width(), 97);
    QCOMPARE(hall.top(), opener.top() + 16);

    rig.button("XPButton5")->click();
    QVERIFY(msml->isVisible());
    // Seven 17-pixel buttons 16 apart take 113 rows; all of them are covered, nothing else.
    const QRect cover = msml->geometry();
    QCOMPARE(cover, hall);
    // Buttons 16 apart and 17 high share a row: only that row of "Новички..." lies under it.
    QVERIFY(cover.intersected(opener).height() <= 1);
    QCOMPARE(rig.window.childAt(rig.map.mapTo(&rig.window, opener.center())),
             rig.button("XPButton5"));
    // Its own buttons stand in the column, one under the other.
    for (int i = 0; i < 4; ++i) {
        const QRect b =
            onMap(rig.button(QStringLiteral("XPButton2%1").arg(i + 1).toLatin1().constData()));
        QCOMPARE(b.left(), hall.left());
        QCOMPARE(b.width(), 97);
        QVERIFY(cover.contains(b));
    }

    // Every corner of the covered column belongs to the sub-panel, not to a hall button.
    for (QPoint at : {hall.topLeft(), hall.topRight(), hall.bottomLeft(), hall.bottomRight(),
                      QPoint(hall.right(), hall.top() + 40), QPoint(hall.right() - 3, 120)}) {
        QWidget* hit = rig.window.childAt(rig.map.mapTo(&rig.window, at));
        QVERIFY2(hit == msml || msml->isAncestorOf(hit),
                 qPrintable(QStringLiteral("%1,%2 -> %3")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(hit ? hit->objectName() : QStringLiteral("nothing"))));
    }
    // A real click on the right edge of "Секретка", below the beginners' buttons, sends nothing.
    QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {},
                      rig.map.mapTo(&rig.window, QPoint(110, 120)));
    QVERIFY(rig.webB.requests.isEmpty());
    QVERIFY(rig.map.isVisible());
}

void TestMapPanel::buttonsHaveTheirCaptionsAndSizes() {
    Rig rig;
    const QList<QPushButton*> buttons = rig.map.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1 + 22 + 1); // "Новички...", every room, "X"
    for (const QPushButton* b : buttons) {
        QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
        if (b->objectName() != QStringLiteral("XPButton44"))
            QCOMPARE(b->size(), QSize(97, 17));
    }
    QCOMPARE(rig.button("XPButton38")->text(), QStringLiteral("Банк"));
    QCOMPARE(rig.button("XPButton5")->text(), QStringLiteral("Новички..."));
}

void TestMapPanel::dragsByItsFreeBackgroundOnly() {
    Rig rig;
    rig.map.Toggle();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    const QPoint start = rig.map.pos();
    const QPoint margin(200, 222); // below the groups, left of "X"
    QTest::mousePress(&rig.map, Qt::LeftButton, {}, margin);
    QMouseEvent move(QEvent::MouseMove, QPointF(margin + QPoint(-30, 10)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&rig.map, &move);
    QTest::mouseRelease(&rig.map, Qt::LeftButton, {}, margin + QPoint(-30, 10));
    QCOMPARE(rig.map.pos(), start + QPoint(-30, 10));

    // A press on a button goes to the button; the panel stays.
    const QPoint moved = rig.map.pos();
    QPushButton* hall = rig.button("XPButton19");
    QTest::mousePress(hall, Qt::LeftButton);
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 40), QPointF(), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(hall, &drag);
    QTest::mouseRelease(hall, Qt::LeftButton);
    QCOMPARE(rig.map.pos(), moved);

    // Nor does a press on a group box's frame or caption, which the box itself ignores.
    auto* group = rig.map.findChild<QGroupBox*>();
    QTest::mousePress(group, Qt::LeftButton, {}, QPoint(3, 3));
    QMouseEvent pull(QEvent::MouseMove, QPointF(50, 50), QPointF(), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(group, &pull);
    QCoreApplication::sendEvent(&rig.map, &pull);
    QTest::mouseRelease(group, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(rig.map.pos(), moved);
}

QTEST_MAIN(TestMapPanel)
#include "tst_mappanel.moc"
