#include "actions/backpackpanel.h"
#include "actions/mappanel.h"
#include "app/form1.h"
#include "app/w2window.h"
#include "battle/battlechatpanel.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"
#include "widgets/floatingpanel.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

// The world dies in the middle of a session: every feature fails quietly or says so, and the
// program still saves and closes.
class TestWorldGone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFeatureSurvivesTheLoss();
    void closeStillSaves();

private:
    E2eFixture m_e2e;
};

void TestWorldGone::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    ConfigList seed;
    seed.setLine(layout::friendLine(1), u"Вася"_s);
    seed.setLine(layout::phraseLine(1), u"Всем привет!"_s);
    QVERIFY(m_e2e.makeProgramFolder(seed));
    m_e2e.buildWindows();
    QVERIFY(m_e2e.logInOnline(u"demo"_s, u"demo"_s));
    m_e2e.world.kill();
}

void TestWorldGone::everyFeatureSurvivesTheLoss() {
    // Mini-map: a room button sends its requests into nothing.
    QTest::mouseClick(m_e2e.window->findChild<QWidget*>(u"XPLabel2"_s), Qt::LeftButton);
    auto* room = m_e2e.window->findChild<QPushButton*>(u"XPButton6"_s);
    QVERIFY(room);
    room->click();
    bool framesDone = false;
    m_e2e.window->WebB().WhenFrameLoadsDone([&] { framesDone = true; });
    QTRY_VERIFY_WITH_TIMEOUT(framesDone, 35000);

    // Backpack: the engine's error page is no backpack, so nothing is listed.
    QTest::mouseClick(m_e2e.window->findChild<QWidget*>(u"XPLabel13"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.window->backpack().row(1)->text() != u"Проверка..."_s, 15000);
    for (int k = 1; k <= kBackpackRows; ++k)
        QVERIFY(m_e2e.window->backpack().row(k)->text().isEmpty());

    // Friends online: the engine's error page marks nobody.
    m_e2e.window->friendsOnline().PopOnRefer().actions().first()->trigger();
    auto* label7 = m_e2e.window->findChild<QLabel*>(u"XPLabel7"_s);
    QTRY_COMPARE_WITH_TIMEOUT(label7->text(), u"Знакомых OnLine - 0"_s, 15000);

    // Battle chat: the information page can't be had.
    m_e2e.window->battleChat().ToggleBattleChat();
    QTRY_COMPARE_WITH_TIMEOUT(m_e2e.alerts.messages.count(u"Вы не в бою!"_s), 1, 20000);
    QVERIFY(!m_e2e.window->log().lines().filter(u"Ошибка связи: "_s).isEmpty());

    // A friend's page in W2: the engine shows its error page, and nothing is rewritten.
    m_e2e.window->friends().on(1)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_e2e.w2->isVisible(), 5000);
    QTest::qWait(1500);
    QVERIFY(!m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s));

    // The window still answers the user.
    auto* settingsItem = m_e2e.window->findChild<QAction*>(u"N34"_s);
    settingsItem->trigger();
    QVERIFY(m_e2e.window->settings().isVisible());
}

void TestWorldGone::closeStillSaves() {
    m_e2e.window->configList().setLine(layout::friendLine(6), u"после"_s);
    QVERIFY(m_e2e.window->close());
    ConfigList read;
    {
        RecordingAlerts alerts;
        DiagnosticLog log(alerts);
        ConfigStore store(read, log, alerts);
        store.LoadConfiguration();
        QVERIFY(alerts.warnings.isEmpty());
    }
    QCOMPARE(read.line(layout::friendLine(1)), u"Вася"_s);
    QCOMPARE(read.line(layout::phraseLine(1)), u"Всем привет!"_s);
    QCOMPARE(read.line(layout::friendLine(6)), u"после"_s);
}

ORVIX_ENGINE_TEST_MAIN(TestWorldGone)
#include "tst_e2e_faults.moc"
