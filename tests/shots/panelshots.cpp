// Runs the program's windows against the local world and saves one picture per panel, so
// layout and captions can be looked at. Not a test: it asserts nothing.
#include "actions/mappanel.h"
#include "actions/phrasespanel.h"
#include "app/form1.h"
#include "app/options.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "info/infolinks.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "realclick.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <cstdio>
#include <functional>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Waits while the event loop keeps running, so paints, page loads and menus started by the last
// step can finish. The default is 400 ms.
void settle(int ms = 400) {
    QTest::qWait(ms);
}

// A window by itself, or with nullptr the whole screen, for pop-up menus over the window.
bool save(QWidget* window, const QString& folder, const QString& name) {
    // Every picture settles first, so whatever the shot's open step started has been drawn before
    // the grab.
    settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    // With a window, only that native window is grabbed, from the screen it is on. With nullptr,
    // grabWindow(0) takes the whole primary screen, so pop-up menus that reach past the window are
    // caught.
    const QPixmap shot =
        window ? window->screen()->grabWindow(window->winId()) : screen->grabWindow(0);
    const QString file = QDir(folder).filePath(name + u".png"_s);
    // A failed save is printed and returned but does not stop the run; the caller ANDs each result
    // and goes on to the next shot.
    bool ok = shot.save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    // With ORVIX_IMPORT_ROOT set, the X server's own picture of the whole screen as well.
    if (qEnvironmentVariableIsSet("ORVIX_IMPORT_ROOT")) {
        const QString root = QDir(folder).filePath(name + u"-root.png"_s);
        // ok is also cleared when import exits nonzero or cannot run, since QProcess::execute then
        // returns nonzero (-2 or -1).
        ok &= QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, root}) == 0;
        std::printf("imported %s\n", qPrintable(root));
    }
    return ok;
}

// Searches all descendants by object name and returns nullptr when nothing matches.
QWidget* child(QWidget& window, const QString& name) {
    return window.findChild<QWidget*>(name);
}

// A null widget is skipped, so a missing control gives a picture of the unchanged window instead
// of a crash.
void click(QWidget* widget) {
    if (widget)
        QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[]) {
    // Must run before QApplication is built, because the engine's switches have to be set first.
    PrepareEngineProcess();
    QApplication app(argc, argv);
    // Windows, dialogs and menus open and close between shots; without this the program could quit
    // when none is left on screen.
    app.setQuitOnLastWindowClosed(false);
    // The first argument names the output folder; otherwise it is shots. A folder that cannot be
    // made ends the run with code 2 before the world starts.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 2;
    }

    E2eFixture e2e;
    WorldProcess& world = e2e.world;
    if (!e2e.startWorld()) {
        std::fprintf(stderr, "tarvo-world did not start\n");
        return 1;
    }

    ConfigList seed;
    seed.setLine(layout::accountLoginLine(1), u"Вася"_s);
    seed.setLine(layout::accountPasswordLine(1), u"vasya"_s);
    seed.setLine(layout::accountLoginLine(2), u"Тестер"_s);
    seed.setLine(layout::accountPasswordLine(2), u"test123"_s);
    const QStringList phrases = {u"Всем привет!"_s, u"Кто в бой?"_s, u"Ищу пару на хаот"_s,
                                 u"Спасибо за бой"_s, u"Удачи!"_s};
    for (int i = 0; i < phrases.size(); ++i)
        seed.setLine(layout::phraseLine(i + 1), phrases[i]);
    seed.setLine(layout::kChatColorLine, u"Navy"_s);
    seed.setLine(layout::friendLine(1), u"Вася"_s);
    seed.setLine(layout::friendLine(2), u"Тестер"_s);
    seed.setLine(layout::friendLine(4), u"Ёжик в тумане"_s);
    world.setOnline(u"Вася"_s, true);
    world.setOnline(u"Ёжик в тумане"_s, true);
    world.set(u"Вася"_s, u"battle=shot1&team=1"_s);
    world.set(u"Knight"_s, u"battle=shot1&team=2&level=7"_s);
    world.set(u"Тестер"_s, u"battle=shot1&team=2&level=3"_s);
    if (!e2e.makeProgramFolder(seed))
        return 2;

    // Real message boxes instead of recorded alerts, so dialogs appear on screen and can be
    // pictured.
    e2e.buildWindows({.messageBoxes = true});
    TForm1& window = *e2e.window;
    W2Window& w2 = *e2e.w2;
    // A window that never shows is only reported; the run continues.
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the main window was never shown\n");
    {
        QSignalSpy loaded(&window.WebB(), &Browser::DocumentComplete);
        // Logs in with saved account 1 and waits up to 15 s for the page. The result is not
        // checked, so a slow login still yields pictures of whatever is shown.
        window.accounts().LoginSaved(1);
        loaded.wait(15000);
        settle(1500);
    }

    // name is the file's base name, open brings the panel up, and of picks what is grabbed.
    struct Shot {
        QString name;
        std::function<void()> open;
        QWidget* of; // nullptr: the whole screen
    };
    QWidget* main = &window;
    const QList<Shot> shots = {
        {u"main-window"_s, [] {}, main},
        {u"mini-map"_s, [&] { click(child(window, u"XPLabel2"_s)); }, main},
        {u"mini-map-beginners"_s,
         [&] {
             click(child(window, u"XPLabel2"_s));
             click(child(window, u"XPButton5"_s));
         },
         main},
        {u"phrases-and-editor"_s,
         [&] {
             click(child(window, u"XPLabel6"_s));
             window.phrases().SelectPhrase(50);
             // A keyboard-reason context menu event sent straight to phrase(3) opens its menu
             // without a real right click.
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                    window.phrases().phrase(3)->mapToGlobal(QPoint(2, 2)));
             QCoreApplication::sendEvent(window.phrases().phrase(3), &menu);
         },
         main},
        {u"backpack"_s,
         [&] {
             click(child(window, u"XPLabel13"_s));
             // Extra time before the grab, beyond save's own settle.
             settle(2500);
         },
         main},
        {u"take-off"_s, [&] { click(child(window, u"XPLabel5"_s)); }, main},
        {u"settings"_s, [&] { window.findChild<QAction*>(u"N34"_s)->trigger(); }, main},
        {u"login"_s, [&] { window.findChild<QAction*>(u"N2"_s)->trigger(); }, main},
        {u"about"_s, [&] { window.findChild<QAction*>(u"N38"_s)->trigger(); }, main},
        {u"friends-editor"_s, [&] { window.friends().New()->trigger(); }, main},
        {u"friends-online-popup"_s,
         [&] {
             // Triggers the first action of the refresh menu, waits, then clicks XPLabel7. The
             // whole screen is grabbed so a pop-up outside the window is caught.
             window.friendsOnline().PopOnRefer().actions().first()->trigger();
             settle(2500);
             click(child(window, u"XPLabel7"_s));
         },
         nullptr},
        {u"friends-online-refresh-menu"_s,
         [&] {
             QWidget* label = child(window, u"XPLabel7"_s);
             window.friendsOnline().PopOnRefer().popup(label->mapToGlobal(QPoint(4, 14)));
         },
         nullptr},
        {u"search"_s, [&] { window.info().FindCharExecute(); }, main},
        {u"battle-chat"_s,
         [&] {
             click(child(window, u"XPLabel16"_s));
             settle(2500);
             BattleChatPanel& battle = window.battleChat();
             // Only with at least two rows: select row 0, Ctrl-click row 1, then right-click it.
             // RealClick is used because the right click must raise a context menu request.
             if (battle.List1->count() > 1) {
                 QListWidget* list = battle.List1;
                 const auto at = [list](int row) {
                     return list->visualItemRect(list->item(row)).center();
                 };
                 RealClick(list->viewport(), Qt::LeftButton, at(0));
                 RealClick(list->viewport(), Qt::LeftButton, at(1), Qt::ControlModifier);
                 RealClick(list->viewport(), Qt::RightButton, at(1));
                 battle.MemoChatInBattle->insertPlainText(u"привет!"_s);
             }
         },
         main},
        {u"w2-friend-page"_s,
         [&] {
             // Triggers friends().on(1), waits, and the shot grabs W2 rather than the main window.
             window.friends().on(1)->trigger();
             settle(2500);
         },
         &w2},
        {u"w2-info-menu"_s,
         [&] {
             w2.BringForward();
             settle();
             // Pops up the first menu-bar menu just below the bar, then opens the submenu of its
             // second action to the right, level with that action's row.
             QMenu* info = w2.menuBar()->actions().first()->menu();
             info->popup(w2.mapToGlobal(QPoint(0, w2.menuBar()->height())));
             settle();
             info->actions().at(1)->menu()->popup(info->mapToGlobal(
                 QPoint(info->width(), info->actionGeometry(info->actions().at(1)).y())));
         },
         nullptr},
    };
    // After each shot, visible menus are hidden. Floating panels that are shown and not flagged
    // hidden are closed through Toggle, then every panel is hidden, so the next shot starts from
    // the bare window.
    bool allSaved = true;
    for (const auto& [name, open, of] : shots) {
        open();
        allSaved &= save(of, out, name);
        for (auto* menu : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(menu) && menu->isVisible())
                menu->hide();
        for (auto* panel : window.findChildren<FloatingPanel*>())
            if (!panel->isHidden() && !panel->hiddenFlag())
                panel->Toggle();
        for (auto* panel : window.findChildren<FloatingPanel*>())
            panel->hide();
    }
    // A page's second script box, with its offer to silence the page.
    {
        // A 50 ms timer polls for the modal ScriptDialog, handles each box once, saves only the
        // second one, ticks the silence box when it has one, and accepts. The wait below gives up
        // after 100 rounds of 100 ms.
        int seen = 0;
        bool dialogSaved = false;
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The seen property stops a box that is still active while closing from being counted
            // twice.
            if (!box || box->objectName() != u"ScriptDialog"_s || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            if (++seen == 2)
                dialogSaved = save(box, out, u"w2-script-dialog"_s);
            if (auto* silence = box->findChild<QCheckBox*>(u"SilenceDialogs"_s))
                silence->setChecked(true);
            box->accept();
        });
        driver.start();
        w2.WebB2().Navigate(u"http://www.tarvo.test/hostile/alerts"_s);
        for (int i = 0; i < 100 && !dialogSaved; ++i)
            settle(100);
        allSaved &= dialogSaved;
    }
    // Exit code 0 only when every shot and the second script dialog were saved.
    return allSaved ? 0 : 1;
}
