/*
 * Checks the program's desktop parts one at a time: the application icon, the message-box manners
 * installed on every new window, RemoveAccount's shifting of configuration lines, the service
 * menu's chat colour submenu, and WindowGeometry's saving and restoring of window places. Each
 * check builds only what it needs from a TempWorkDir and a ConfigFixture. Where geometry is
 * restored, a QSettings file is written beforehand to hold the stored places.
 */
#include "desktop/appicon.h"
#include "desktop/servicemenu.h"
#include "desktop/windowgeometry.h"

#include "configfixture.h"
#include "tempworkdir.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>

using namespace orvix;
using namespace Qt::StringLiterals;

// The program's desktop additions on their own, without an engine.
class TestDesktopParts : public QObject {
    Q_OBJECT
private slots:
    void iconIsTheDesktopEntrysPicture();
    void messageBoxesCarryIconAndWholeTitle();
    void removeAccountMovesTheOthersUp_data();
    void removeAccountMovesTheOthersUp();
    void colourMenuOffersTheTwelveNames();
    void colourMenuFollowsTheFile();
    void unwritableGeometryFileIsLogged();
    void offScreenPlaceKeepsTheDesignPosition();
    void oversizedWindowIsCutToTheScreen_data();
    void oversizedWindowIsCutToTheScreen();
};

void TestDesktopParts::iconIsTheDesktopEntrysPicture() {
    const QIcon icon = AppIcon();
    QVERIFY(!icon.isNull());
    // Rendered at 128 pixels so fixed pixel positions can be checked.
    const QImage image = icon.pixmap(128, 128).toImage();
    QCOMPARE(image.size(), QSize(128, 128));
    // The picture's dark red tile (#5b1a1a) at the top, transparent outside its rounded corners.
    QCOMPARE(image.pixelColor(64, 8).rgb(), QColor(0x5b, 0x1a, 0x1a).rgb());
    // The corner lies outside the rounded tile, so it is fully transparent.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestDesktopParts::messageBoxesCarryIconAndWholeTitle() {
    // After this, new windows get the application icon and message boxes are widened to fit their
    // titles.
    InstallDesktopManners();
    QMainWindow window;
    QVERIFY(!window.windowIcon().isNull());
    // Equal cache keys mean the window carries this very icon, not just any icon.
    QCOMPARE(window.windowIcon().cacheKey(), AppIcon().cacheKey());
    QMessageBox box(QMessageBox::Warning, u"Orvix - Dazu"_s, u"I/O - config.ex"_s, QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.windowIcon().cacheKey(), AppIcon().cacheKey());
    // The box must be at least as wide as MessageBoxWidthForTitle asks; on failure the message
    // prints both widths.
    QVERIFY2(
        box.width() >= MessageBoxWidthForTitle(box.windowTitle()),
        qPrintable(u"%1 < %2"_s.arg(box.width()).arg(MessageBoxWidthForTitle(box.windowTitle()))));
    // The width asked for exceeds the bare title text by more than 100 pixels.
    QVERIFY(MessageBoxWidthForTitle(box.windowTitle()) >
            box.fontMetrics().horizontalAdvance(box.windowTitle()) + 100);
}

void TestDesktopParts::removeAccountMovesTheOthersUp_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("lines"); // the account lines afterwards
    // Ten account lines hold five login and password pairs; removing slot 1 moves each later pair
    // up one and blanks the last pair.
    QTest::newRow("slot 1") << 1 << QStringList{u"b"_s, u"2"_s, u"c"_s, u"3"_s, u"d"_s,
                                                u"4"_s, u"e"_s, u"5"_s, {},     {}};
    QTest::newRow("slot 3") << 3 << QStringList{u"a"_s, u"1"_s, u"b"_s, u"2"_s, u"d"_s,
                                                u"4"_s, u"e"_s, u"5"_s, {},     {}};
    QTest::newRow("slot 5") << 5 << QStringList{u"a"_s, u"1"_s, u"b"_s, u"2"_s, u"c"_s,
                                                u"3"_s, u"d"_s, u"4"_s, {},     {}};
    // There are five slots, so slot 6 changes nothing.
    QTest::newRow("slot 6: nothing") << 6 << QStringList{u"a"_s, u"1"_s, u"b"_s, u"2"_s, u"c"_s,
                                                         u"3"_s, u"d"_s, u"4"_s, u"e"_s, u"5"_s};
}

void TestDesktopParts::removeAccountMovesTheOthersUp() {
    QFETCH(int, slot);
    QFETCH(QStringList, lines);
    ConfigList list;
    const QStringList before{u"a"_s, u"1"_s, u"b"_s, u"2"_s, u"c"_s,
                             u"3"_s, u"d"_s, u"4"_s, u"e"_s, u"5"_s};
    for (int n = layout::kAccountsFirst; n <= layout::kAccountsLast; ++n)
        list.setLine(n, before[n]);
    // A line outside the block must survive the removal.
    list.setLine(layout::kUnused1First, u"untouched"_s);
    RemoveAccount(list, slot);
    for (int n = layout::kAccountsFirst; n <= layout::kAccountsLast; ++n)
        QCOMPARE(list.line(n), lines[n]);
    QCOMPARE(list.line(layout::kUnused1First), u"untouched"_s);
}

void TestDesktopParts::colourMenuOffersTheTwelveNames() {
    TempWorkDir dir;
    ConfigFixture cfg;
    QMainWindow window;
    QStringList chosen;
    ServiceMenu menu(window.menuBar(),
                     {u"Black"_s, u"Fuchsia"_s, u"Blue"_s, u"Gray"_s, u"Green"_s, u"Maroon"_s,
                      u"Navy"_s, u"Olive"_s, u"Purple"_s, u"Teal"_s, u"Orange"_s, u"Chocolate"_s},
                     cfg.config, cfg.store, cfg.log,
                     ServiceMenu::Hooks{[&](const QString& n) { chosen << n; }, {}, {}}, &window);
    // The menu is appended as the menu bar's last entry.
    QCOMPARE(window.menuBar()->actions().last()->text(), u"Сервис"_s);
    QStringList names;
    for (QAction* a : menu.colorMenu()->actions()) {
        QVERIFY(a->isCheckable());
        // With no colour set, none is checked.
        QVERIFY(!a->isChecked());
        names << a->text();
    }
    QCOMPARE(names.size(), 12);
    // Index 10 is Orange: the hook gets the name and the chat colour line takes it.
    menu.colorMenu()->actions().at(10)->trigger();
    QCOMPARE(chosen, QStringList{u"Orange"_s});
    QCOMPARE(cfg.config.line(layout::kChatColorLine), u"Orange"_s);
    menu.colorMenu()->actions().at(1)->trigger();
    QCOMPARE(cfg.config.line(layout::kChatColorLine), u"Fuchsia"_s);
    // Checks are exclusive: choosing Fuchsia unchecks Orange.
    int checked = 0;
    for (QAction* a : menu.colorMenu()->actions())
        checked += a->isChecked();
    QCOMPARE(checked, 1);
    QVERIFY(menu.colorMenu()->actions().at(1)->isChecked());
    // Saved at once.
    ConfigList reread;
    // A second store over a new list reads back what the first one wrote.
    ConfigStore store(reread, cfg.log, cfg.alerts);
    store.LoadConfiguration();
    QCOMPARE(reread.line(layout::kChatColorLine), u"Fuchsia"_s);
}

void TestDesktopParts::colourMenuFollowsTheFile() {
    TempWorkDir dir;
    ConfigFixture cfg;
    QMainWindow window;
    ServiceMenu menu(window.menuBar(), {u"Black"_s, u"Orange"_s}, cfg.config, cfg.store, cfg.log,
                     {}, &window);
    // The line is set after the menu was built; the check marks are refreshed when the menu pops
    // up.
    cfg.config.setLine(layout::kChatColorLine, u"Orange"_s);
    menu.colorMenu()->popup(QPoint(5, 5));
    QVERIFY(menu.colorMenu()->actions().at(1)->isChecked());
    menu.colorMenu()->hide();
    // A hand-written name the menu doesn't offer: nothing is checked.
    cfg.config.setLine(layout::kChatColorLine, u"orange"_s);
    // Matching is exact, so orange with a lower-case o matches neither entry.
    menu.colorMenu()->popup(QPoint(5, 5));
    QVERIFY(!menu.colorMenu()->actions().at(0)->isChecked());
    QVERIFY(!menu.colorMenu()->actions().at(1)->isChecked());
    menu.colorMenu()->hide();
}

void TestDesktopParts::unwritableGeometryFileIsLogged() {
    TempWorkDir dir;
    ConfigFixture cfg;
    // The file's folder is a plain file: nothing can be written there.
    QFile blocker(dir.file(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path's folder is the file blocker, so saving cannot create it.
    WindowGeometry geometry(cfg.log, dir.file(u"blocker/orvix-dazu.ini"_s));
    QWidget window;
    window.setGeometry(50, 60, 300, 200);
    geometry.Save(window, u"Form1"_s);
    // One log line names the file, and no alert interrupts the user.
    QCOMPARE(cfg.log.lines().size(), 1);
    QVERIFY(cfg.log.lines().first().contains(u"orvix-dazu.ini"_s));
    QVERIFY(cfg.alerts.messages.isEmpty());
}

void TestDesktopParts::offScreenPlaceKeepsTheDesignPosition() {
    TempWorkDir dir;
    ConfigFixture cfg;
    const QString file = dir.file(u"orvix-dazu.ini"_s);
    {
        // The braces destroy the QSettings, so it writes the file before WindowGeometry reads it.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(u"W/geometry"_s, QRect(30000, 30000, 400, 300));
        ini.setValue(u"V/geometry"_s, QRect(30, 40, 400, 300));
    }
    WindowGeometry geometry(cfg.log, file);
    QWidget off, on;
    off.setGeometry(100, 110, 539, 408);
    on.setGeometry(100, 110, 539, 408);
    // W lies far off every screen, so its stored place is ignored and the design position stays; V
    // is applied whole.
    geometry.Restore(off, u"W"_s);
    geometry.Restore(on, u"V"_s);
    QCOMPARE(off.pos(), QPoint(100, 110));
    QCOMPARE(on.geometry(), QRect(30, 40, 400, 300));
    QVERIFY(!WindowGeometry::OnSomeScreen(QRect(-2000, 10, 400, 300)));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only a sliver of the title on the screen is as good as none.
    QVERIFY(!WindowGeometry::OnSomeScreen(QRect(screen.right() - 5, 10, 400, 300)));
    // With 100 pixels of the title visible, the place counts as on a screen.
    QVERIFY(WindowGeometry::OnSomeScreen(QRect(screen.right() - 100, 10, 400, 300)));
}

void TestDesktopParts::oversizedWindowIsCutToTheScreen_data() {
    QTest::addColumn<QRect>("kept");
    QTest::newRow("on the screen") << QRect(0, 0, 30000, 30000);
    // Even where the position is ignored, the stored size still arrives and must be cut to the
    // screen.
    QTest::newRow("off every screen") << QRect(-5000, 4000, 30000, 30000);
    // Only the width is over; the height is checked just against the screen.
    QTest::newRow("wider only") << QRect(10, 10, 12000, 300);
}

// A window once stretched over several monitors comes back on one: a size beyond the screen
// would make the engine's view larger than any frame buffer.
void TestDesktopParts::oversizedWindowIsCutToTheScreen() {
    QFETCH(QRect, kept);
    TempWorkDir dir;
    ConfigFixture cfg;
    const QString file = dir.file(u"orvix-dazu.ini"_s);
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(u"W/geometry"_s, kept);
    }
    WindowGeometry geometry(cfg.log, file);
    QWidget window;
    window.setGeometry(100, 110, 539, 408);
    geometry.Restore(window, u"W"_s);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(),
             qPrintable(u"%1x%2"_s.arg(window.width()).arg(window.height())));
    // The width is the stored one cut to the available width, so 12000 on a screen 1920 pixels
    // wide gives 1920.
    QCOMPARE(window.width(), qMin(kept.width(), screen.width()));
}

QTEST_MAIN(TestDesktopParts)
#include "tst_desktop.moc"
