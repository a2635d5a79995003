/*
 * Tests SettingsPanel saving and its interval arrows in a temporary work directory. Save tests set
 * the four check boxes, the interval text and a radio button, call Save, then read six lines back
 * through a fresh store. An interval that is no number must fail the save, keep the panel open and
 * write no file. Arrow tests click the two side labels and compare the resulting interval text.
 */
#include "configfixture.h"
#include "core/configlayout.h"
#include "settings/settingspanel.h"
#include "tempworkdir.h"

#include <QFile>
#include <QTest>

using namespace orvix;

using Store = ConfigFixture;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void saveWritesLines62To67_data();
    void saveWritesLines62To67();
    void intervalThatIsNoNumberStopsTheSave();
    void arrowsStepTheIntervalWithinAnHour_data();
    void arrowsStepTheIntervalWithinAnHour();
};

void TestSettings::saveWritesLines62To67_data() {
    QTest::addColumn<bool>("checked"); // all four check boxes
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("radio"); // 0 = none
    QTest::addColumn<QStringList>("lines");
    // Checked boxes store "ok" and unchecked ones "no"; "0" and "00" store an empty interval,
    // while "05" stays as typed; radio 0 keeps the analyser line's "old", and otherwise its number
    // is stored.
    QTest::newRow("all on") << true << "7" << 2 << QStringList{"ok", "ok", "ok", "7", "ok", "2"};
    QTest::newRow("all off, 00") << false << "00" << 0
                                 << QStringList{"no", "no", "no", "", "no", "old"};
    QTest::newRow("0 is empty") << false << "0" << 4
                                << QStringList{"no", "no", "no", "", "no", "4"};
    QTest::newRow("caption kept as typed")
        << true << "05" << 1 << QStringList{"ok", "ok", "ok", "05", "ok", "1"};
}

void TestSettings::saveWritesLines62To67() {
    QFETCH(bool, checked);
    QFETCH(QString, interval);
    QFETCH(int, radio);
    QFETCH(QStringList, lines);
    TempWorkDir dir;
    Store s;
    ConfigList& config = s.config;
    ConfigStore& store = s.store;
    // Preset so a row without a radio shows that the old analyser value survives.
    config.setLine(layout::kAnalyserLine, QStringLiteral("old"));
    SettingsPanel panel;
    // Toggle shows the panel; a successful Save hides it.
    panel.Toggle();
    for (QCheckBox* box : {panel.Check1, panel.Check2, panel.XPCheckBox1, panel.Check3})
        box->setChecked(checked);
    panel.XPLabel10->setText(interval);
    if (radio)
        panel.RB[radio - 1]->setChecked(true);

    QVERIFY(panel.Save(config, store).ok());
    QVERIFY(!panel.isVisible());
    // A separate fixture loads from disk, so the comparison sees what Save wrote, not the
    // in-memory list.
    Store loaded;
    loaded.store.LoadConfiguration();
    const int settingsLines[] = {layout::kNoSaveLoginLine, layout::kNoW2Line,
                                 layout::kCheckOnlineLine, layout::kOnlineMinutesLine,
                                 layout::kEscForW2Line,    layout::kAnalyserLine};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(loaded.config.line(settingsLines[i]), lines[i]);
}

// Check1's "ok" already reaches the in-memory config, but the interval line keeps "kept", the
// panel stays open, and no config.ex is created.
void TestSettings::intervalThatIsNoNumberStopsTheSave() {
    TempWorkDir dir;
    Store s;
    ConfigList& config = s.config;
    ConfigStore& store = s.store;
    config.setLine(layout::kOnlineMinutesLine, QStringLiteral("kept"));
    SettingsPanel panel;
    panel.Toggle();
    panel.Check1->setChecked(true);
    panel.XPLabel10->setText(QStringLiteral("abc"));
    QVERIFY(!panel.Save(config, store).ok());
    QCOMPARE(config.line(layout::kNoSaveLoginLine), QStringLiteral("ok"));
    QCOMPARE(config.line(layout::kOnlineMinutesLine), QStringLiteral("kept"));
    QVERIFY(panel.isVisible());
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("config.ex"))));
}

// Steps stay within 0 to 59 without wrapping, drop leading zeros, and treat text that is no number
// as 0.
void TestSettings::arrowsStepTheIntervalWithinAnHour_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("clicks"); // '<' and '>' in order
    QTest::addColumn<QString>("to");
    QTest::newRow("design 00 down") << "00"
                                    << "<"
                                    << "0";
    QTest::newRow("design 00 up") << "00"
                                  << ">"
                                  << "1";
    QTest::newRow("no wrap at 59") << "58"
                                   << ">>>"
                                   << "59";
    QTest::newRow("no leading zero") << "11"
                                     << "<<"
                                     << "9";
    QTest::newRow("stored text that is no number") << "abc"
                                                   << ">"
                                                   << "1";
}

void TestSettings::arrowsStepTheIntervalWithinAnHour() {
    QFETCH(QString, from);
    QFETCH(QString, clicks);
    QFETCH(QString, to);
    SettingsPanel panel;
    panel.XPLabel10->setText(from);
    for (QChar c : clicks)
        QTest::mouseClick(c == u'<' ? panel.XPLabel9 : panel.XPLabel11, Qt::LeftButton);
    QCOMPARE(panel.XPLabel10->text(), to);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
