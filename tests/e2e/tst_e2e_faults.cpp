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

#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"
#include "worldprocess.h"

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
    WorldProcess m_world;
    std::unique_ptr<TempWorkDir> m_dir;
    Hosts m_hosts;
    RecordingAlerts m_alerts;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<W2Window> m_w2;
};

void TestWorldGone::initTestCase() {
    QVERIFY(m_world.start());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_world.port()));
    m_dir = std::make_unique<TempWorkDir>();
    ConfigList seed;
    seed.setLine(15, u"Вася"_s);
    seed.setLine(48, u"Всем привет!"_s);
    QFile f(m_dir->file(u"config.ex"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ConfigStore::EncodeFile(cp1251::encode(seed.text())));
    f.close();
    m_window = std::make_unique<TForm1>(QWebEngineProfile::defaultProfile(), m_hosts, &m_alerts);
    m_w2 = std::make_unique<W2Window>(QWebEngineProfile::defaultProfile());
    m_window->setSecondWindow(m_w2.get());
    m_window->show();
    QSignalSpy loaded(&m_window->WebB(), &Browser::DocumentComplete);
    m_window->accounts().Login(u"demo"_s, u"demo"_s);
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(m_world.isOnline(u"demo"_s), 15000);
    m_world.kill();
}

void TestWorldGone::everyFeatureSurvivesTheLoss() {
    // Mini-map: a room button sends its requests into nothing.
    QTest::mouseClick(m_window->findChild<QWidget*>(u"XPLabel2"_s), Qt::LeftButton);
    auto* room = m_window->findChild<QPushButton*>(u"XPButton6"_s);
    QVERIFY(room);
    room->click();
    bool framesDone = false;
    m_window->WebB().WhenFrameLoadsDone([&] { framesDone = true; });
    QTRY_VERIFY_WITH_TIMEOUT(framesDone, 35000);

    // Backpack: the engine's error page is no backpack, so nothing is listed.
    QTest::mouseClick(m_window->findChild<QWidget*>(u"XPLabel13"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->backpack().row(1)->text() != u"Проверка..."_s, 15000);
    for (int k = 1; k <= kBackpackRows; ++k)
        QVERIFY(m_window->backpack().row(k)->text().isEmpty());

    // Friends online: the engine's error page marks nobody.
    m_window->friendsOnline().PopOnRefer().actions().first()->trigger();
    auto* label7 = m_window->findChild<QLabel*>(u"XPLabel7"_s);
    QTRY_COMPARE_WITH_TIMEOUT(label7->text(), u"Знакомых OnLine - 0"_s, 15000);

    // Battle chat: the information page can't be had.
    m_window->battleChat().ToggleBattleChat();
    QTRY_COMPARE_WITH_TIMEOUT(m_alerts.messages.count(u"Вы не в бою!"_s), 1, 20000);
    QVERIFY(!m_window->log().lines().filter(u"Ошибка связи: "_s).isEmpty());

    // A friend's page in W2: the engine shows its error page, and nothing is rewritten.
    m_window->friends().on(1)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_w2->isVisible(), 5000);
    QTest::qWait(1500);
    QVERIFY(!m_w2->WebB2().LocationURL().startsWith(u"file:"_s));

    // The window still answers the user.
    auto* settingsItem = m_window->findChild<QAction*>(u"N34"_s);
    settingsItem->trigger();
    QVERIFY(m_window->settings().isVisible());
}

void TestWorldGone::closeStillSaves() {
    m_window->configList().setLine(20, u"после"_s);
    QVERIFY(m_window->close());
    ConfigList read;
    {
        RecordingAlerts alerts;
        DiagnosticLog log(alerts);
        ConfigStore store(read, log, alerts);
        store.LoadConfiguration();
        QVERIFY(alerts.warnings.isEmpty());
    }
    QCOMPARE(read.line(15), u"Вася"_s);
    QCOMPARE(read.line(48), u"Всем привет!"_s);
    QCOMPARE(read.line(20), u"после"_s);
}

ORVIX_ENGINE_TEST_MAIN(TestWorldGone)
#include "tst_e2e_faults.moc"
