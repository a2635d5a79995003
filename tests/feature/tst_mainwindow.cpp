/*
 * Integration tests of TForm1, built on the default web-engine profile inside a temporary working
 * directory, with its alerts recorded. writeConfig writes config.ex in the same encoded form the
 * window reads, so each test can start from chosen config lines. The tests check start-up effects,
 * widgets and actions looked up by object name, panel geometry and toggling, the timers, painted
 * colours read from grabbed pixels, accessible names, and what closing saves. A TForm1 reads its
 * config when it is built, so persistence tests close one window and build another in the same
 * directory.
 */
#include "actions/mappanel.h"
#include "actions/phrasespanel.h"
#include "app/form1.h"
#include "app/w2window.h"
#include "core/configlayout.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "net/networkhttpclient.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"
#include "widgets/floatingpanel.h"

#include "accessiblename.h"
#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Keys are config line numbers; lines not in the map keep ConfigList's defaults.
void writeConfig(const TempWorkDir& dir, const QMap<int, QString>& lines) {
    ConfigList list;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        list.setLine(it.key(), it.value());
    QFile f(dir.file(QStringLiteral("config.ex")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text is encoded with cp1251::encode and then passed through ConfigStore::EncodeFile, the
    // same format the window reads at start.
    f.write(ConfigStore::EncodeFile(cp1251::encode(list.text())));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstRunShowsTheShellAndWarns();
    void startUpRemovesPageCopiesAKillLeft();
    void startUpAppliesSavedSettings_data();
    void startUpAppliesSavedSettings();
    void startUpLoadsFriendsAndChecksThemWhenSaved_data();
    void startUpLoadsFriendsAndChecksThemWhenSaved();
    void startUpTakesOnlyMinutesFromLine65_data();
    void startUpTakesOnlyMinutesFromLine65();
    void closeSavesAndForgetsAccountsWhenAsked();
    void newWindowsGoToW2UnlessSwitchedOff();
    void toolBarKeepsItsLabelAtTheRightEnd();
    void escBringsW2ForwardWhileSwitchedOn();
    void accountMenuAndLoginPanel();
    void httpGetsGiveUpOnASilentServer();
    void menuBarLabelsOpenTheirPanels();
    void menuBarWearsItsColours();
    void floatingPanelsHaveDesktopBorders();
    void groupBoxesAreNamedByTheirOwnCaptions();
    void settingsSurviveARestart();

private:
    Hosts m_hosts;
    QWebEngineProfile* profile() { return QWebEngineProfile::defaultProfile(); }
};

void TestMainWindow::firstRunShowsTheShellAndWarns() {
    TempWorkDir dir;
    // An empty BugsReport.txt; the check below accepts either its removal or a file that is no
    // longer empty.
    QFile(dir.file(QStringLiteral("BugsReport.txt"))).open(QIODevice::WriteOnly);
    RecordingAlerts alerts;
    // With no config.ex present, construction issues exactly one warning, naming that file.
    TForm1 window(profile(), m_hosts, &alerts);
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvix - Dazu"));
    QCOMPARE(window.size(), QSize(602, 537));
    QCOMPARE(alerts.warnings, QStringList{QStringLiteral("I/O - config.ex")});
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("BugsReport.txt"))) ||
            QFile(dir.file(QStringLiteral("BugsReport.txt"))).size() > 0);
    QStringList menus;
    for (QAction* a : window.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{QStringLiteral("Авторизация"), QStringLiteral("Информация"),
                                 QStringLiteral("Tarvoовцы"), QStringLiteral("Настройки"),
                                 QStringLiteral("Об авторах"), QStringLiteral("Сервис")}));
    QCOMPARE(window.settings().XPGroupBox11->title(), QStringLiteral("System: IE version - 6.0"));
    QVERIFY(window.IEVersionOk());
    QVERIFY(!window.TimerEsc().isActive());
    // With no saved minutes, the caption reads "00".
    QCOMPARE(window.settings().XPLabel10->text(), QStringLiteral("00"));
    // Each object name must be found by findChild, so renaming any of these widgets breaks this
    // check.
    for (const char* name : {"WebB", "ToolBar1", "PanelMenu", "XPLabel4", "MM"})
        QVERIFY2(window.findChild<QObject*>(QString::fromLatin1(name)), name);
}

void TestMainWindow::startUpRemovesPageCopiesAKillLeft() {
    TempWorkDir dir;
    // What a kill while W2's page copy was written leaves, and names that are not such.
    const QStringList left{u"temp.htm.tmp-a1B2c3"_s, u"temp.htm.tmp-ZZZZZZ"_s};
    // The left names are "temp.htm.tmp-" plus six letters or digits. The others have seven
    // characters there, or something before "temp.htm", and must survive start-up.
    const QStringList others{u"temp.htm.tmp-1234567"_s, u"my.temp.htm.tmp-abcdef"_s};
    for (const QString& name : left + others) {
        QFile f(dir.file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html>");
    }
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    for (const QString& name : left)
        QVERIFY2(!QFile::exists(dir.file(name)), qPrintable(name));
    for (const QString& name : others)
        QVERIFY2(QFile::exists(dir.file(name)), qPrintable(name));
}

void TestMainWindow::startUpAppliesSavedSettings_data() {
    QTest::addColumn<QString>("line62");
    QTest::addColumn<QString>("line63");
    QTest::addColumn<QString>("line65");
    QTest::addColumn<QString>("line66");
    QTest::addColumn<QString>("line67");
    // 0 means no entry of s.RB is checked; otherwise it is the 1-based position of the one that
    // is.
    QTest::addColumn<int>("radio"); // 0 = none
    QTest::addColumn<QString>("minutes");
    QTest::newRow("all on") << "ok"
                            << "ok"
                            << "5"
                            << "ok"
                            << "2" << 2 << "5";
    QTest::newRow("exact texts only") << "OK"
                                      << "ok "
                                      << ""
                                      << "no"
                                      << "5" << 0 << "00";
    QTest::newRow("analyser 4") << "no"
                                << "no"
                                << "17"
                                << ""
                                << "4" << 4 << "17";
    // A hand-edited line that is no number of minutes is never shown, let alone as markup.
    QTest::newRow("markup in the minutes line") << "no"
                                                << "no"
                                                << "<b>7</b><img src=x>"
                                                << ""
                                                << "" << 0 << "00";
}

void TestMainWindow::startUpAppliesSavedSettings() {
    QFETCH(QString, line62);
    QFETCH(QString, line63);
    QFETCH(QString, line65);
    QFETCH(QString, line66);
    QFETCH(QString, line67);
    QFETCH(int, radio);
    QFETCH(QString, minutes);
    TempWorkDir dir;
    writeConfig(dir, {{layout::kNoSaveLoginLine, line62},
                      {layout::kNoW2Line, line63},
                      {layout::kOnlineMinutesLine, line65},
                      {layout::kEscForW2Line, line66},
                      {layout::kAnalyserLine, line67}});
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    QVERIFY(alerts.warnings.isEmpty());
    SettingsPanel& s = window.settings();
    // A box is checked only for the exact text "ok" on its line.
    QCOMPARE(s.Check1->isChecked(), line62 == QStringLiteral("ok"));
    QCOMPARE(s.Check2->isChecked(), line63 == QStringLiteral("ok"));
    QCOMPARE(s.XPLabel10->text(), minutes);
    QCOMPARE(ShownText(s.XPLabel10), minutes);
    QCOMPARE(s.Check3->isChecked(), line66 == QStringLiteral("ok"));
    QCOMPARE(window.TimerEsc().isActive(), line66 == QStringLiteral("ok"));
    QCOMPARE(window.TimerEsc().interval(), 100);
    // At most one entry is checked, and it is the one at position radio.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.RB[i]->isChecked(), radio == i + 1);

    // The check box switches the Esc poll at once.
    s.Check3->click();
    QCOMPARE(window.TimerEsc().isActive(), s.Check3->isChecked());
}

void TestMainWindow::startUpLoadsFriendsAndChecksThemWhenSaved_data() {
    QTest::addColumn<QString>("line64");
    QTest::addColumn<QString>("line65");
    QTest::addColumn<int>("intervalMs"); // 0: the timer stays off
    // 3 minutes arm the timer at 3 × 60000 = 180000 ms.
    QTest::newRow("on, 3 minutes") << u"ok"_s << u"3"_s << 180000;
    // Checking is on but no minutes are saved, so the timer stays off.
    QTest::newRow("on, no minutes saved") << u"ok"_s << QString() << 0;
    QTest::newRow("off") << u"no"_s << u"7"_s << 0;
}

void TestMainWindow::startUpLoadsFriendsAndChecksThemWhenSaved() {
    QFETCH(QString, line64);
    QFETCH(QString, line65);
    QFETCH(int, intervalMs);
    TempWorkDir dir;
    writeConfig(dir, {{layout::friendLine(1), u"Вася"_s},
                      {layout::friendLine(3), u"Ann"_s},
                      {layout::kCheckOnlineLine, line64},
                      {layout::kOnlineMinutesLine, line65}});
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    QList<int> shown;
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        if (window.friends().on(slot)->isVisible())
            shown << slot;
    QCOMPARE(shown, (QList<int>{1, 3}));
    QCOMPARE(window.friends().on(3)->text(), u"Ann"_s);

    FriendsOnline& online = window.friendsOnline();
    QCOMPARE(online.TimerOnChar().isActive(), intervalMs != 0);
    if (intervalMs)
        QCOMPARE(online.TimerOnChar().interval(), intervalMs);
    auto* label = window.findChild<QLabel*>(u"XPLabel7"_s);
    if (line64 == u"ok"_s) {
        // The answer is not in yet: the first read finds nobody.
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), u"Знакомых OnLine - 0"_s, 10000);
        // That read came before the browser held any page, and says so.
        QCOMPARE(window.log().lines().filter(u"Ошибка - Главный парсер"_s).size(), 1);
    } else {
        // With checking off, a short wait leaves the label on its caption with no count.
        QTest::qWait(200);
        QCOMPARE(label->text(), u"Знакомых OnLine -"_s);
    }
    // In every row, no online item is shown at start.
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        QVERIFY(!online.item(slot)->isVisible());
}

void TestMainWindow::startUpTakesOnlyMinutesFromLine65_data() {
    QTest::addColumn<QString>("line65");
    QTest::addColumn<QString>("label"); // XPLabel10 after start-up
    QTest::addColumn<int>("intervalMs");
    // 59 is the highest value taken, armed at 59 × 60000 ms.
    QTest::newRow("59") << u"59"_s << u"59"_s << 59 * 60000;
    QTest::newRow("1") << u"1"_s << u"1"_s << 60000;
    QTest::newRow("overflows to 32 ms") << u"106157275"_s << u"00"_s << 0;
    // 60 and above, signs, blanks and non-digits are all refused: the caption falls back to "00"
    // and the timer stays off.
    QTest::newRow("an hour") << u"60"_s << u"00"_s << 0;
    QTest::newRow("negative") << u"-1"_s << u"00"_s << 0;
    QTest::newRow("plus sign") << u"+5"_s << u"00"_s << 0;
    QTest::newRow("leading blank") << u" 5"_s << u"00"_s << 0;
    QTest::newRow("trailing blank") << u"5 "_s << u"00"_s << 0;
    QTest::newRow("not a number") << u"5 мин"_s << u"00"_s << 0;
}

void TestMainWindow::startUpTakesOnlyMinutesFromLine65() {
    QFETCH(QString, line65);
    QFETCH(QString, label);
    QFETCH(int, intervalMs);
    TempWorkDir dir;
    writeConfig(dir, {{layout::friendLine(1), u"Ann"_s},
                      {layout::kCheckOnlineLine, u"ok"_s},
                      {layout::kOnlineMinutesLine, line65},
                      {layout::kAnalyserLine, QString()}});
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    SettingsPanel& s = window.settings();
    QTimer& timer = window.friendsOnline().TimerOnChar();
    QCOMPARE(s.XPLabel10->text(), label);
    QCOMPARE(s.XPCheckBox1->isChecked(), true);
    QCOMPARE(timer.isActive(), intervalMs != 0);
    if (intervalMs)
        QCOMPARE(timer.interval(), intervalMs);
    const QStringList about65 =
        window.log().lines().filter(QString::number(layout::kOnlineMinutesLine));
    QCOMPARE(about65.size(), intervalMs ? 0 : 1);

    // No caption, however it got there, arms the timer with anything but whole minutes.
    s.XPCheckBox1->setChecked(false);
    s.XPLabel10->setText(line65);
    s.XPCheckBox1->setChecked(true);
    QCOMPARE(timer.isActive(), intervalMs != 0);
    if (timer.isActive())
        QCOMPARE(timer.interval(), intervalMs);
}

void TestMainWindow::closeSavesAndForgetsAccountsWhenAsked() {
    TempWorkDir dir;
    writeConfig(dir, {{layout::accountLoginLine(1), QStringLiteral("Вася")},
                      {layout::accountPasswordLine(1), QStringLiteral("секрет")},
                      {layout::friendLine(1), QStringLiteral("Друг")}});
    // An existing clock.htm, which the close must remove.
    QFile(dir.file(QStringLiteral("clock.htm"))).open(QIODevice::WriteOnly);
    {
        RecordingAlerts alerts;
        TForm1 window(profile(), m_hosts, &alerts);
        window.show();
        window.settings().Check1->setChecked(true);
        QVERIFY(window.close());
    }
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("clock.htm"))));
    RecordingAlerts alerts;
    // A second window reads the file the first one saved on close.
    TForm1 again(profile(), m_hosts, &alerts);
    QCOMPARE(again.configList().line(layout::accountLoginLine(1)), QString());
    QCOMPARE(again.configList().line(layout::accountPasswordLine(1)), QString());
    QCOMPARE(again.configList().line(layout::friendLine(1)), QStringLiteral("Друг"));

    // A save that fails and is not given up keeps the window open, with the accounts that
    // the close emptied for its save back in place.
    QVERIFY(QFile::remove(dir.file(QStringLiteral("config.ex"))));
    // A folder where config.temp must go makes the save fail.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.temp")));
    again.configList().setLine(layout::accountLoginLine(1), QStringLiteral("Петя"));
    again.settings().Check1->setChecked(true);
    again.show();
    // Runs once the failed save's modal box is up and closes it, so the test does not block; that
    // dismissal does not give up the save.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    QVERIFY(!again.close());
    QVERIFY(again.isVisible());
    // The login set before the close is back in the list after the failed save.
    QCOMPARE(again.configList().line(layout::accountLoginLine(1)), QStringLiteral("Петя"));
}

void TestMainWindow::newWindowsGoToW2UnlessSwitchedOff() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    QCOMPARE(window.WebBNewWindow2(), nullptr); // no W2 yet
    W2Window w2(profile());
    window.setSecondWindow(&w2);
    QCOMPARE(window.WebBNewWindow2(), &w2.WebB2());
    window.settings().Check2->setChecked(true);
    QCOMPARE(window.WebBNewWindow2(), nullptr);
}

void TestMainWindow::toolBarKeepsItsLabelAtTheRightEnd() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // At both widths, the label's left edge sits 60 px from the bar's right end, and the menu
    // panel spans the bar.
    for (int width : {602, 800}) {
        window.resize(width, 537);
        // Lets the resize take effect before geometry is read.
        QCoreApplication::processEvents();
        QWidget& bar = window.ToolBar1();
        QCOMPARE(bar.height(), 22);
        QCOMPARE(window.findChild<QWidget*>(QStringLiteral("PanelMenu"))->width(), bar.width());
        QCOMPARE(window.findChild<QWidget*>(QStringLiteral("XPLabel4"))->x(), bar.width() - 60);
    }
}

void TestMainWindow::escBringsW2ForwardWhileSwitchedOn() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    W2Window w2(profile());
    window.setSecondWindow(&w2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyPress(&window, Qt::Key_Escape);
    // 250 ms is more than two 100 ms poll intervals, so a running poll would have acted by now.
    QTest::qWait(250);
    QVERIFY(!w2.isVisible()); // the poll is off
    QTest::keyRelease(&window, Qt::Key_Escape);

    // Check3 switches the Esc poll on at once.
    window.settings().Check3->click();
    QVERIFY(window.TimerEsc().isActive());
    QTest::keyPress(&window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(w2.isVisible(), 1000);
    QTest::keyRelease(&window, Qt::Key_Escape);
    // Once the key is up, hiding the window and waiting 250 ms shows the poll does not bring it
    // back.
    w2.hide();
    QTest::qWait(250);
    QVERIFY(!w2.isVisible()); // released: no more ticks bring it back
}

void TestMainWindow::accountMenuAndLoginPanel() {
    TempWorkDir dir;
    // Slots 1, 3 and 4 hold logins, and slot 2 is empty.
    writeConfig(dir, {{layout::accountLoginLine(1), QStringLiteral("Вася")},
                      {layout::accountPasswordLine(1), QStringLiteral("vasya")},
                      {layout::accountLoginLine(3), QStringLiteral("demo")},
                      {layout::accountLoginLine(4), QStringLiteral("Tom&Jerry")}});
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    window.show();
    const auto item = [&](const char* name) {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    };
    QCOMPARE(item("N2")->text(), QStringLiteral("Другой..."));
    QCOMPARE(item("N01")->text(), QStringLiteral("Вася"));
    QVERIFY(item("N01")->isVisible());
    QVERIFY(!item("N02")->isVisible()); // an empty slot has no entry
    QCOMPARE(item("N03")->text(), QStringLiteral("demo"));
    QCOMPARE(item("N04")->text(),
             QStringLiteral("Tom&&Jerry")); // shown as "Tom&Jerry", no mnemonic

    auto* panel = window.findChild<QWidget*>(QStringLiteral("AutorizePanel"));
    QVERIFY(!panel->isVisible());
    // N2 shows the login panel.
    item("N2")->trigger();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), QRect(304, 152, 185, 89));
    auto* login = window.findChild<QLineEdit*>(QStringLiteral("NewLogin"));
    auto* pass = window.findChild<QLineEdit*>(QStringLiteral("NewPass"));
    QCOMPARE(login->text(), QStringLiteral("Логин"));
    // The placeholder has six characters, each shown as one "*" in password echo mode.
    QCOMPARE(pass->displayText(), QStringLiteral("******")); // "Пароль", one "*" a character
    QTest::mouseClick(login, Qt::LeftButton);
    QCOMPARE(login->text(), QString());      // a click empties the field
    login->insert(QStringLiteral("Тестер")); // keyClicks only types ASCII
    QTest::mouseClick(pass, Qt::LeftButton);
    QTest::keyClicks(pass, QStringLiteral("test123"));
    // Return in the password field submits the panel. It hides, the new login takes slot 1, the
    // former slot-1 login moves to slot 2, and the password is saved for account 1.
    QTest::keyClick(pass, Qt::Key_Return);
    QVERIFY(!panel->isVisible());
    QCOMPARE(item("N01")->text(), QStringLiteral("Тестер"));
    QCOMPARE(item("N02")->text(), QStringLiteral("Вася"));
    QCOMPARE(window.accounts().OwnLogin(), QStringLiteral("Тестер"));
    QCOMPARE(window.configList().line(layout::accountPasswordLine(1)), QStringLiteral("test123"));
}

void TestMainWindow::httpGetsGiveUpOnASilentServer() {
    QTcpServer silent; // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    // No proxy, so the request goes straight to the silent local server.
    window.HTTP().manager().setProxy(QNetworkProxy::NoProxy);
    // With a 300 ms timeout, the callback must report failure well inside the 5 s wait.
    window.HTTP().setTimeout(300);
    bool done = false, ok = true;
    window.HTTP().Get(QUrl(QStringLiteral("http://127.0.0.1:%1/inf.pl").arg(silent.serverPort())),
                      [&](bool success, const QByteArray&) {
                          done = true;
                          ok = success;
                      });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY(!ok);
}

void TestMainWindow::menuBarLabelsOpenTheirPanels() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto label = [&](const QString& name) { return window.findChild<QLabel*>(name); };
    const auto panel = [&](const QString& name) { return window.findChild<QWidget*>(name); };
    // Each tuple is object name, caption and left x position on the bar.
    const QList<std::tuple<QString, QString, int>> bar = {
        {u"XPLabel1"_s, u"Обновить"_s, 8},        {u"XPLabel6"_s, u"Фразы"_s, 62},
        {u"XPLabel13"_s, u"Одеть"_s, 106},        {u"XPLabel15"_s, u"\\"_s, 138},
        {u"XPLabel5"_s, u"Снять"_s, 145},         {u"XPLabel7"_s, u"Знакомых OnLine -"_s, 181},
        {u"XPLabel16"_s, u"Приват в бою"_s, 298}, {u"XPLabel2"_s, u"Мини-карта"_s, 377},
        {u"XPLabel3"_s, u"Окно W2"_s, 486}};
    const QColor navy(0, 0, 128);
    // Clickable labels rest in the desktop background colour of the classic scheme; the
    // separator keeps the bar's text colour and never changes.
    const QColor desktop(58, 110, 165);
    const QColor barText(0, 83, 208);
    for (const auto& [name, caption, left] : bar) {
        QLabel* l = label(name);
        QVERIFY2(l, qPrintable(name));
        QCOMPARE(l->text(), caption);
        QCOMPARE(l->x(), left);
        const bool separator = name == u"XPLabel15"_s;
        const QColor rest = separator ? barText : desktop;
        QCOMPARE(l->palette().color(QPalette::WindowText), rest);
        // Entering a clickable label turns its text navy, and leaving restores its resting colour.
        // The separator keeps the bar's text colour throughout.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(l, &enter);
        QCOMPARE(l->palette().color(QPalette::WindowText), separator ? barText : navy);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(l, &leave);
        QCOMPARE(l->palette().color(QPalette::WindowText), rest);
        // Clickable labels show a pointing hand; the separator shows the plain arrow.
        QCOMPARE(l->cursor().shape(), separator ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }

    // Every panel hidden at start, at its place and size.
    const QList<std::pair<QString, QRect>> panels = {
        {u"PanelFr"_s, {3, 25, 254, 200}},      {u"PanFrRed"_s, {3, 226, 254, 66}},
        {u"PanelMap"_s, {264, 26, 241, 231}},   {u"PanelNtr"_s, {131, 25, 214, 248}},
        {u"PanelAutor"_s, {288, 136, 241, 89}}, {u"AutorizePanel"_s, {304, 152, 185, 89}}};
    // Each panel is found by name, sits at its fixed geometry and starts hidden.
    for (const auto& [name, rect] : panels) {
        QVERIFY2(panel(name), qPrintable(name));
        QCOMPARE(panel(name)->geometry(), rect);
        QVERIFY(!panel(name)->isVisible());
    }

    // "Фразы" loads the phrases before showing them; a phrase click hides the panel, and the
    // next click on the label shows it again.
    window.configList().setLine(layout::phraseLine(1), u"Привет"_s);
    QTest::mouseClick(label(u"XPLabel6"_s), Qt::LeftButton);
    QVERIFY(panel(u"PanelFr"_s)->isVisible());
    QCOMPARE(window.phrases().phrase(1)->text(), u"Привет"_s);
    QTest::mouseClick(window.phrases().phrase(1), Qt::LeftButton);
    QVERIFY(!panel(u"PanelFr"_s)->isVisible());
    QTest::mouseClick(label(u"XPLabel6"_s), Qt::LeftButton);
    QVERIFY(panel(u"PanelFr"_s)->isVisible());
    // XPButton41 hides the phrases panel.
    QTest::mouseClick(window.phrases().XPButton41(), Qt::LeftButton);
    QVERIFY(!panel(u"PanelFr"_s)->isVisible());

    // The map: label, then "X", then the label again in one click.
    QTest::mouseClick(label(u"XPLabel2"_s), Qt::LeftButton);
    QVERIFY(panel(u"PanelMap"_s)->isVisible());
    // XPButton44 hides the map; the next single label click shows it again.
    QTest::mouseClick(window.findChild<QPushButton*>(u"XPButton44"_s), Qt::LeftButton);
    QVERIFY(!panel(u"PanelMap"_s)->isVisible());
    QTest::mouseClick(label(u"XPLabel2"_s), Qt::LeftButton);
    QVERIFY(panel(u"PanelMap"_s)->isVisible());

    // About: "X" closes it and one menu click opens it again; the menu item also closes it.
    QAction* about = window.findChild<QAction*>(u"N38"_s);
    about->trigger();
    QVERIFY(panel(u"PanelAutor"_s)->isVisible());
    QCOMPARE(label(u"StaticText57"_s)->text(), u"http://www.orvix.test/"_s);
    QTest::mouseClick(window.findChild<QPushButton*>(u"StaticText56"_s), Qt::LeftButton);
    QVERIFY(!panel(u"PanelAutor"_s)->isVisible());
    about->trigger();
    QVERIFY(panel(u"PanelAutor"_s)->isVisible());
    // A second trigger while the panel is open hides it again.
    about->trigger();
    QVERIFY(!panel(u"PanelAutor"_s)->isVisible());

    // The site link hides the panel and brings W2 forward with the makers' site.
    W2Window w2(profile());
    window.setSecondWindow(&w2);
    about->trigger();
    // The spy is made just before the click. Each BeforeNavigate2 signal's first argument is the
    // address being loaded.
    QSignalSpy w2Loads(&w2.WebB2(), &Browser::BeforeNavigate2);
    QTest::mouseClick(label(u"StaticText57"_s), Qt::LeftButton);
    QVERIFY(!panel(u"PanelAutor"_s)->isVisible());
    QVERIFY(w2.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w2Loads.isEmpty(), 5000);
    QCOMPARE(w2Loads.first().first().toString(), u"http://www.orvix.test/"_s);
    about->trigger();
    QVERIFY(panel(u"PanelAutor"_s)->isVisible());

    // The separator reacts to nothing.
    QTest::mouseClick(label(u"XPLabel15"_s), Qt::LeftButton);
    for (const auto& [name, rect] : panels)
        if (name != u"PanelMap"_s && name != u"PanelAutor"_s)
            QVERIFY2(!panel(name)->isVisible(), qPrintable(name));
}

void TestMainWindow::menuBarWearsItsColours() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor border(166, 202, 240), face(224, 224, 226);

    // The bar: a one-pixel border around the bar's face, on every side.
    auto* bar = window.findChild<QWidget*>(u"PanelMenu"_s);
    QVERIFY(bar);
    QCOMPARE(bar->height(), 18);
    const QImage barImage = bar->grab().toImage();
    const int w = barImage.width(), h = barImage.height();
    // Samples each of the four edges; every sample must be the border colour.
    for (const QPoint p :
         {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2 + 3, h - 1)})
        QCOMPARE(barImage.pixelColor(p), border);
    // One pixel in from the corner, past the border, lies the bar's face.
    QCOMPARE(barImage.pixelColor(2, 2), face);

    // The separator's strokes are drawn in the bar's text colour, not in black.
    auto* separator = window.findChild<QLabel*>(u"XPLabel15"_s);
    const QImage sep = separator->grab().toImage();
    bool black = false, blue = false;
    for (int y = 0; y < sep.height(); ++y)
        for (int x = 0; x < sep.width(); ++x) {
            const QColor c = sep.pixelColor(x, y);
            // Black means all three channels are below 40; blue means blue exceeds red by more
            // than 60.
            black |= c.red() < 40 && c.green() < 40 && c.blue() < 40;
            blue |= c.blue() > c.red() + 60;
        }
    QVERIFY(blue);
    QVERIFY(!black);
}

void TestMainWindow::floatingPanelsHaveDesktopBorders() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor desktop(58, 110, 165);
    // Every floating panel: its border in the desktop background colour.
    for (const QString& name : {u"PanelMap"_s, u"PanelFr"_s, u"PanelNtr"_s, u"AutorizePanel"_s}) {
        auto* panel = window.findChild<QWidget*>(name);
        QVERIFY2(panel, qPrintable(name));
        // The panel is shown before grabbing so its border is painted.
        panel->show();
        const QImage img = panel->grab().toImage();
        // Points on each edge, kept 3 px from a corner, e.g. the left edge at height − 3.
        for (const QPoint p :
             {QPoint(0, img.height() - 3), QPoint(img.width() - 1, img.height() - 3),
              QPoint(img.width() - 3, 0), QPoint(img.width() - 3, img.height() - 1)})
            QVERIFY2(img.pixelColor(p) == desktop,
                     qPrintable(name + u" "_s + img.pixelColor(p).name()));
    }
}

void TestMainWindow::groupBoxesAreNamedByTheirOwnCaptions() {
    TempWorkDir dir;
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    // A box inside a box must not be announced by the outer box's caption, and the system box
    // is heard with the caption start-up gave it.
    SettingsPanel& s = window.settings();
    QCOMPARE(AccessibleName(s.XPGroupBox11), u"System: IE version - 6.0"_s);
    QStringList inner;
    // Gathers every box's accessible name, so a failure message can list them.
    for (QGroupBox* box : s.findChildren<QGroupBox*>())
        inner << AccessibleName(box);
    QVERIFY2(inner.contains(u"Знакомые OnLine: "_s), qPrintable(inner.join(u'|')));
    QVERIFY2(inner.contains(u"Анализатор лога:"_s), qPrintable(inner.join(u'|')));
    // Every box of the window says what its caption says.
    for (QGroupBox* box : window.findChildren<QGroupBox*>())
        QCOMPARE(AccessibleName(box), box->title());
}

void TestMainWindow::settingsSurviveARestart() {
    TempWorkDir dir; // a first run: no config.ex
    {
        RecordingAlerts alerts;
        TForm1 window(profile(), m_hosts, &alerts);
        window.show();
        SettingsPanel& s = window.settings();
        // N34 shows the settings panel.
        window.findChild<QAction*>(u"N34"_s)->trigger();
        QVERIFY(s.isVisible());
        s.Check1->setChecked(true);
        s.Check3->setChecked(true);
        s.XPCheckBox1->setChecked(true);
        // Seven clicks on XPLabel11 raise the caption from "00" to 7, and one click on XPLabel9
        // brings it to 6.
        for (int i = 0; i < 7; ++i)
            QTest::mouseClick(s.XPLabel11, Qt::LeftButton);
        QTest::mouseClick(s.XPLabel9, Qt::LeftButton);
        QCOMPARE(s.XPLabel10->text(), u"6"_s);
        s.RB[2]->setChecked(true);
        // XPButton45 hides the settings panel; the close that follows saves the settings.
        QTest::mouseClick(s.XPButton45, Qt::LeftButton);
        QVERIFY(!s.isVisible());
        QVERIFY(window.close());
    }
    RecordingAlerts alerts;
    TForm1 window(profile(), m_hosts, &alerts);
    QVERIFY(alerts.warnings.isEmpty());
    SettingsPanel& s = window.settings();
    QVERIFY(s.Check1->isChecked());
    // Check2 was never touched, so it stays off after the restart.
    QVERIFY(!s.Check2->isChecked());
    QVERIFY(s.Check3->isChecked());
    QVERIFY(s.XPCheckBox1->isChecked());
    QCOMPARE(s.XPLabel10->text(), u"6"_s);
    QVERIFY(s.RB[2]->isChecked());
    // Check3 came back on, so the Esc poll is running from start-up.
    QVERIFY(window.TimerEsc().isActive());
    // isVisibleTo checks the panel's own hidden state, even though this window is never shown.
    QVERIFY(!s.isVisibleTo(&window));
}

ORVIX_ENGINE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
