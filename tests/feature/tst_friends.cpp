/*
 * Tests the friends list and the online monitor, using fake browsers inside a temporary working
 * directory. The Friends fixture builds one program run. It writes the given names into their
 * friend lines and loads the list. Its hooks record the addresses the list opens and count the
 * other hook's calls. It wires the SettingsPanel to FriendsOnline as the main window does, and
 * shows the window. Tests drive menus, the editor, the settings widgets and the monitor's timer.
 * They read back config lines, visible slots, clipboard text, the label and the requests recorded
 * by webOnC. answerArrives stands in for a server answer: it sets the fake browser's document and
 * emits DownloadComplete.
 */
#include "core/configlayout.h"
#include "fakebrowser.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "session/gamenavigation.h"
#include "settings/settingspanel.h"

#include "accessiblename.h"
#include "configfixture.h"
#include "tempworkdir.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

using namespace orvix;

namespace {

const QString kMain = QStringLiteral("http://www.tarvo.test/");
const QString kMakers = QStringLiteral("http://www.orvix.test/");

// One program run's friends list and online monitor over fake browsers.
struct Friends {
    TempWorkDir dir;
    FakeBrowser webB, webOnC;
    Hosts hosts;
    // Members are built in declaration order, so nav needs webB and hosts to come before it.
    GameNavigation nav{webB, hosts};
    ConfigFixture cfg;
    QWidget window;
    QStringList opened;
    int w2Hidden = 0;
    // list takes cfg, nav and window, all declared above it. online at the end also needs list and
    // label7 first, so reordering these fields would pass unbuilt members to constructors.
    FriendsList list{
        cfg.config, cfg.store, nav,
        FriendsList::Hooks{[this](const QString& a) { opened << a; }, [this] { ++w2Hidden; }, {}},
        &window};
    SettingsPanel settings{&window};
    ClickLabel label7{QStringLiteral("XPLabel7"), QStringLiteral("Знакомых OnLine -"), &window};
    FriendsOnline online{webOnC, cfg.log, list, kMakers, label7};

    // Each pair is (slot, name). The names go into their config lines before LoadFriends reads
    // those lines.
    explicit Friends(std::initializer_list<std::pair<int, QString>> names = {}) {
        // A city host as the current location; the friend-page test shows the list still opens its
        // pages on the main server.
        webB.location = QStringLiteral("http://krallcity.tarvo.test/main.pl");
        for (const auto& [slot, name] : names)
            cfg.config.setLine(layout::friendLine(slot), name);
        list.LoadFriends();
        // As the main window wires them: the monitor follows the settings' values.
        QObject::connect(&settings, &SettingsPanel::periodicCheckToggled, &online,
                         &FriendsOnline::setPeriodicCheck);
        QObject::connect(&settings, &SettingsPanel::intervalMinutesChanged, &online,
                         &FriendsOnline::setIntervalMinutes);
        // The window must be shown, because a child widget's isVisible() is false while its window
        // is hidden, and visibleEntries relies on it.
        window.resize(602, 500);
        window.show();
    }
    QList<int> visibleEntries() const {
        QList<int> shown;
        // Slots run from 1 to kFriendSlots inclusive.
        for (int slot = 1; slot <= kFriendSlots; ++slot)
            if (list.on(slot)->isVisible())
                shown << slot;
        return shown;
    }
    QList<int> visibleOnlineItems() const {
        QList<int> shown;
        for (int slot = 1; slot <= kFriendSlots; ++slot)
            if (online.item(slot)->isVisible())
                shown << slot;
        return shown;
    }
    // The answer is read on a worker thread; its result is in once the label shows a count,
    // which it does for an unreadable answer too.
    void answerArrives(const QString& html) {
        // An empty html stands for an unreadable answer: the fake's document becomes null.
        webOnC.document = html.isEmpty() ? nullptr : ParseSerializedHtml(u"HTML"_qs, html);
        // Clearing the label first keeps the wait below from being satisfied by the previous
        // answer's count.
        label7.setText(QString());
        emit webOnC.DownloadComplete();
        QVERIFY(QTest::qWaitFor([&] { return label7.text().startsWith(u"Знакомых OnLine - "_qs); },
                                10000));
    }
    // Counts the recorded requests whose address starts with the given prefix, e.g. kMakers.
    int requestsTo(const QString& start) const {
        int n = 0;
        for (const auto& r : webOnC.requests)
            n += r.address.startsWith(start) ? 1 : 0;
        return n;
    }
};

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

class TestFriends : public QObject {
    Q_OBJECT
private slots:
    void menuShowsNamedSlotsOnly();
    void editorOpensOnTheFirstEmptySlot();
    void slotSelectorClampsTypedNumbers_data();
    void slotSelectorClampsTypedNumbers();
    void savingWritesOnlyThatSlot();
    void failedSaveLeavesMenuAndSlot();
    void choosingAFriendCopiesPrefixAndOpensPage_data();
    void choosingAFriendCopiesPrefixAndOpensPage();
    void onlineCheckListsFriendsInSlotOrder();
    void unreadableAnswerCountsNobody();
    void checkBoxRuleKeepsThePeriodUnlessMinutesChange();
    void zeroMinutesSendsOnceAndNeverTicks();
    void timerTicksSendRequests();
};

void TestFriends::menuShowsNamedSlotsOnly() {
    // Only slots 1, 2 and 6 are named, so only their entries are visible.
    Friends f({{1, u"Ann"_qs}, {2, u"Tom&Jerry"_qs}, {6, u"Вася"_qs}});
    QCOMPARE(f.visibleEntries(), (QList<int>{1, 2, 6}));
    QCOMPARE(f.list.on(1)->text(), u"Ann"_qs);
    // A name is shown as typed, not as an accelerator mark.
    QCOMPARE(f.list.name(2), u"Tom&Jerry"_qs);
    // The action text doubles the ampersand so the menu shows a literal "&" instead of an
    // accelerator.
    QCOMPARE(f.list.on(2)->text(), u"Tom&&Jerry"_qs);
    QCOMPARE(f.list.New()->text(), u"Ред. список..."_qs);

    QMenu menu;
    f.list.FillMenu(&menu);
    // 31 is the New action plus one action for each of the thirty slots. Hidden slot actions stay
    // in the menu, as at(30) being on(30) shows.
    QCOMPARE(menu.actions().size(), 31);
    QCOMPARE(menu.actions().first(), f.list.New());
    QCOMPARE(menu.actions().at(30), f.list.on(30));
}

void TestFriends::editorOpensOnTheFirstEmptySlot() {
    Friends f({{1, u"Ann"_qs}, {2, u"Bob"_qs}, {4, u"Dan"_qs}});
    // With slots 1, 2 and 4 named, the first empty slot is 3. Opening the editor calls the second
    // hook once.
    f.list.New()->trigger();
    QVERIFY(f.list.editor().isVisible());
    QCOMPARE(f.w2Hidden, 1);
    QCOMPARE(f.list.editor().SP1->value(), 3);
    QCOMPARE(f.list.editor().TarvooffEdit1->text(), QString());

    // All thirty in use: the selector and the field stay as they were.
    Friends full;
    // Fills every slot so no empty slot is left.
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        full.cfg.config.setLine(layout::friendLine(slot), u"n%1"_qs.arg(slot));
    full.list.LoadFriends();
    // Sets values beforehand to show that opening with no empty slot changes neither of them.
    full.list.editor().SP1->setValue(5);
    full.list.editor().TarvooffEdit1->setText(u"typed"_qs);
    full.list.OpenFriendsEditor();
    QCOMPARE(full.list.editor().SP1->value(), 5);
    QCOMPARE(full.list.editor().TarvooffEdit1->text(), u"typed"_qs);
}

void TestFriends::slotSelectorClampsTypedNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("slot");
    // Typed numbers clamp to the slot range: 0 and negatives become 1, anything above 30 becomes
    // 30.
    QTest::newRow("0") << u"0"_qs << 1;
    QTest::newRow("negative") << u"-7"_qs << 1;
    QTest::newRow("31") << u"31"_qs << 30;
    QTest::newRow("99") << u"99"_qs << 30;
    QTest::newRow("inside") << u"12"_qs << 12;
}

void TestFriends::slotSelectorClampsTypedNumbers() {
    QFETCH(QString, typed);
    QFETCH(int, slot);
    Friends f({{1, u"first"_qs}, {12, u"twelfth"_qs}, {30, u"last"_qs}});
    f.list.OpenFriendsEditor();
    QSpinBox* sp1 = f.list.editor().SP1;
    sp1->setFocus();
    // Selecting all lets the typed keys replace the current value instead of being added to it.
    sp1->selectAll();
    QTest::keyClicks(sp1, typed);
    QCOMPARE(sp1->value(), slot);
    // The name field follows the selector, e.g. typing "12" shows "twelfth".
    QCOMPARE(f.list.editor().TarvooffEdit1->text(), f.list.name(slot));
}

void TestFriends::savingWritesOnlyThatSlot() {
    Friends f({{1, u"Ann"_qs}, {2, u"Bob"_qs}});
    const auto outsideFriends = [](int line) {
        return line < layout::kFriendsFirst || line > layout::kFriendsLast;
    };
    // Marks every line outside the friend range, so the checks below prove the save touched only
    // that range.
    for (int line = 0; line < layout::kLayoutLines; ++line)
        if (outsideFriends(line))
            f.cfg.config.setLine(line, u"keep %1"_qs.arg(line));
    f.list.OpenFriendsEditor();
    QCOMPARE(f.list.editor().SP1->value(), 3);
    // The trailing blank is kept: the line read back matches it exactly, unstripped.
    f.list.editor().TarvooffEdit1->setText(u"Ёжик в тумане "_qs);
    // Return in the name field saves it to the selected slot 3.
    QTest::keyClick(f.list.editor().TarvooffEdit1, Qt::Key_Return);

    QCOMPARE(f.cfg.config.line(layout::friendLine(3)), u"Ёжик в тумане "_qs);
    for (int line = 0; line < layout::kLayoutLines; ++line) {
        if (outsideFriends(line))
            QCOMPARE(f.cfg.config.line(line), u"keep %1"_qs.arg(line));
        else if (line > layout::friendLine(3))
            QCOMPARE(f.cfg.config.line(line), QString());
    }
    QCOMPARE(f.cfg.config.line(layout::friendLine(1)), u"Ann"_qs);
    // The save writes config.ex into the temporary working directory.
    QVERIFY(QFile::exists(f.dir.file(u"config.ex"_qs)));
    QCOMPARE(f.visibleEntries(), (QList<int>{1, 2, 3}));
    // The editor stays open on the next empty slot.
    QVERIFY(f.list.editor().isVisible());
    QCOMPARE(f.list.editor().SP1->value(), 4);

    // An empty name empties the slot, and the editor comes back to it.
    f.list.editor().SP1->setValue(1);
    f.list.editor().TarvooffEdit1->clear();
    // Clicking XPButton3 saves like Return. The empty name clears slot 1, and slot 1 disappears
    // from the menu.
    f.list.editor().XPButton3->click();
    QCOMPARE(f.cfg.config.line(layout::friendLine(1)), QString());
    QCOMPARE(f.visibleEntries(), (QList<int>{2, 3}));
    QCOMPARE(f.list.editor().SP1->value(), 1);

    // XPButton4 hides the editor.
    f.list.editor().XPButton4->click();
    QVERIFY(!f.list.editor().isVisible());
}

void TestFriends::failedSaveLeavesMenuAndSlot() {
    Friends f({{1, u"Ann"_qs}});
    QList<Status> failures;
    // A second list with only the failure hook set, so each failed save is counted.
    FriendsList list(f.cfg.config, f.cfg.store, f.nav,
                     FriendsList::Hooks{{}, {}, [&](const Status& s) { failures << s; }},
                     &f.window);
    list.LoadFriends();
    list.OpenFriendsEditor();
    // Slot 1 is named, so the editor opens on slot 2.
    QCOMPARE(list.editor().SP1->value(), 2);
    // A folder where config.temp must go makes the save fail.
    QVERIFY(QDir(f.dir.path()).mkdir(u"config.temp"_qs));
    list.editor().TarvooffEdit1->setText(u"Bob"_qs);
    // SaveFriend is called directly instead of through a key press.
    list.SaveFriend();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(f.cfg.config.line(layout::friendLine(2)), u"Bob"_qs); // changed in memory only
    // After a failed save, the menu entry stays hidden and the selector stays on slot 2 instead of
    // moving on.
    QVERIFY(!list.on(2)->isVisible());
    QCOMPARE(list.editor().SP1->value(), 2);
}

void TestFriends::choosingAFriendCopiesPrefixAndOpensPage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    // query is the name as it appears after "login=". Cyrillic letters and blanks pass unchanged,
    // while &, =, #, % and + are percent-encoded so they are not read as query syntax.
    QTest::newRow("Cyrillic") << u"Вася"_qs << u"Вася"_qs;
    QTest::newRow("blanks kept") << u" a b "_qs << u" a b "_qs;
    QTest::newRow("query characters escaped") << u"x&y=1#2%+"_qs << u"x%26y%3D1%232%25%2B"_qs;
}

void TestFriends::choosingAFriendCopiesPrefixAndOpensPage() {
    QFETCH(QString, name);
    QFETCH(QString, query);
    Friends f({{7, name}});
    // A known value beforehand shows that triggering the entry overwrote the clipboard.
    QGuiApplication::clipboard()->setText(u"old"_qs);
    f.list.on(7)->trigger();
    QCOMPARE(clipboardText(), u"private ["_qs + name + u"] "_qs);
    // Always the main server, wherever the game is.
    QCOMPARE(f.opened, QStringList{kMain + u"inf.pl?login="_qs + query});
}

void TestFriends::onlineCheckListsFriendsInSlotOrder() {
    Friends f({{2, u"Ann"_qs}, {5, u"Bob Lee"_qs}, {9, u"Вася"_qs}});
    // value(0) yields null on an empty menu, which the next check catches before any use.
    QAction* refresh = f.online.PopOnRefer().actions().value(0);
    QVERIFY(refresh);
    QCOMPARE(refresh->text(), u"Обновить..."_qs);
    refresh->trigger();
    // While a search runs, the label reads "Поиск..." and its accessible name follows it.
    QCOMPARE(f.label7.text(), u"Поиск..."_qs);
    QCOMPARE(AccessibleName(&f.label7), u"Поиск..."_qs);
    QCOMPARE(f.webOnC.requests.size(), 1);
    const QString sent = f.webOnC.requests.first().address;
    const QString start =
        kMakers + u"cgi-bin/orvix/login.pl?login1=qvk&text=Ann%0D%0ABob+Lee%0D%0AВася%0D%0A&"_qs;
    QVERIFY2(sent.startsWith(start), qPrintable(sent));
    bool bare = false;
    // toLongLong sets bare only when everything after the fixed start parses as one whole number.
    sent.mid(start.size()).toLongLong(&bare);
    QVERIFY(bare);

    // The answer lists names out of slot order and marks them =y or =n. The two =y names show as
    // items 5 and 9, in slot order, and the count reads 2.
    f.answerArrives(u"<html><body>Вася =y<br>Ann =n<br>Bob Lee =y</body></html>"_qs);
    QCOMPARE(f.label7.text(), u"Знакомых OnLine - 2"_qs);
    QCOMPARE(AccessibleName(&f.label7), u"Знакомых OnLine - 2"_qs);
    QCOMPARE(f.visibleOnlineItems(), (QList<int>{5, 9}));
    QCOMPARE(f.online.item(5)->text(), u"Bob Lee"_qs);
    // Each item's object name is checked as a fixed string; the four shown follow no single
    // pattern.
    QCOMPARE(f.online.item(1)->objectName(), u"Up1"_qs);
    QCOMPARE(f.online.item(2)->objectName(), u"N210"_qs);
    QCOMPARE(f.online.item(3)->objectName(), u"N36"_qs);
    QCOMPARE(f.online.item(30)->objectName(), u"N301"_qs);

    // An item only copies the prefix.
    f.online.item(9)->trigger();
    QCOMPARE(clipboardText(), u"private [Вася] "_qs);
    // The item neither sends a request nor opens a page.
    QCOMPARE(f.webOnC.requests.size(), 1);
    QVERIFY(f.opened.isEmpty());

    // The next answer replaces the last one.
    f.answerArrives(u"<html><body>Ann =y</body></html>"_qs);
    QCOMPARE(f.visibleOnlineItems(), QList<int>{2});
    QCOMPARE(f.label7.text(), u"Знакомых OnLine - 1"_qs);
}

void TestFriends::unreadableAnswerCountsNobody() {
    Friends f({{1, u"Ann"_qs}});
    // A readable answer first makes Ann visible, so the next step shows an unreadable answer
    // clearing her.
    f.answerArrives(u"<html><body>Ann =y</body></html>"_qs);
    QCOMPARE(f.visibleOnlineItems(), QList<int>{1});
    // With a null document the count is 0, every item is hidden, and exactly one log line records
    // the parser error.
    f.answerArrives(QString());
    QCOMPARE(f.label7.text(), u"Знакомых OnLine - 0"_qs);
    QVERIFY(f.visibleOnlineItems().isEmpty());
    QCOMPARE(f.cfg.log.lines().size(), 1);
    QVERIFY(f.cfg.log.lines().first().endsWith(u" Ошибка - Главный парсер"_qs));
}

void TestFriends::checkBoxRuleKeepsThePeriodUnlessMinutesChange() {
    Friends f({{1, u"Ann"_qs}});
    // Scales one minute to 1000 ms, so a caption of 5 arms a 5000 ms interval.
    f.online.setMillisecondsPerMinute(1000);
    QTimer& timer = f.online.TimerOnChar();
    f.settings.XPLabel10->setText(u"5"_qs);
    f.settings.XPCheckBox1->setChecked(true); // the program's own check runs the rule
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 5000);
    // Switching the check on sends one request at once, before any tick.
    QCOMPARE(f.webOnC.requests.size(), 1);

    // A restart would leave about 5000 ms, give or take the coarse timer's 5 %.
    QTest::qWait(800);
    // With the minutes unchanged, the click sends a second request but keeps the running period.
    // After 800 ms of waiting, less than 4600 ms remain, while a restart would show about 5000.
    f.online.XPCheckBox1Click(); // same minutes: the period runs on
    QCOMPARE(f.webOnC.requests.size(), 2);
    QVERIFY2(timer.remainingTime() < 4600, qPrintable(QString::number(timer.remainingTime())));

    // ">" raises the caption from 5 to 6 without touching the timer. The next click picks up 6
    // minutes, which is 6000 ms, and restarts the timer, so more than 5000 ms remain.
    f.settings.XPLabel11->clicked(); // ">" leaves the timer alone
    QCOMPARE(f.settings.XPLabel10->text(), u"6"_qs);
    QCOMPARE(timer.interval(), 5000);
    f.online.XPCheckBox1Click();
    QCOMPARE(timer.interval(), 6000);
    QVERIFY(timer.remainingTime() > 5000);

    // Unchecking stops the timer and still sends one more request, the third in all.
    f.settings.XPCheckBox1->setChecked(false);
    QVERIFY(!timer.isActive());
    QCOMPARE(f.webOnC.requests.size(), 3);
}

void TestFriends::zeroMinutesSendsOnceAndNeverTicks() {
    Friends f({{1, u"Ann"_qs}});
    // At 10 ms per minute, a running timer would tick many times within the 100 ms wait below.
    f.online.setMillisecondsPerMinute(10);
    f.settings.XPLabel10->setText(u"0"_qs);
    f.settings.XPCheckBox1->setChecked(true);
    // Zero minutes: one request at switch-on, the timer stays off, and still one request after the
    // wait.
    QCOMPARE(f.webOnC.requests.size(), 1);
    QVERIFY(!f.online.TimerOnChar().isActive());
    QTest::qWait(100);
    QCOMPARE(f.webOnC.requests.size(), 1);
}

void TestFriends::timerTicksSendRequests() {
    Friends f({{1, u"Ann"_qs}});
    // At 40 ms per minute and a caption of 1, the timer ticks about every 40 ms, so four requests
    // come well inside the 5 s limit.
    f.online.setMillisecondsPerMinute(40);
    f.settings.XPLabel10->setText(u"1"_qs);
    f.settings.XPCheckBox1->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(f.requestsTo(kMakers) >= 4, 5000);
    // Minutes set to 0 while it runs: one more tick sends, then it stops.
    f.settings.setIntervalCaption(u"0"_qs);
    const int before = f.requestsTo(kMakers);
    QTRY_VERIFY_WITH_TIMEOUT(!f.online.TimerOnChar().isActive(), 5000);
    // The extra wait shows no further tick once the timer has stopped.
    QTest::qWait(150);
    QCOMPARE(f.requestsTo(kMakers), before + 1);
}

QTEST_MAIN(TestFriends)
#include "tst_friends.moc"
