/*
 * Tests closing the program when its work folder cannot be written. It writes a known config.ex
 * and an empty clock.htm, bind-mounts the folder read-only, and builds the main and second windows
 * the way the program entry does. It then closes the main window inside the real event loop. A
 * polling timer records the modal box's text and buttons and clicks the row's button; the loop
 * ends when the program quits or the test exits. Afterwards config.ex must be byte-identical and
 * the file list unchanged.
 */
#include "app/form1.h"
#include "app/w2window.h"
#include "core/configlayout.h"
#include "core/configstore.h"
#include "core/cp1251.h"

#include "enginetestmain.h"
#include "mounts.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The close of the program as a user meets it, in the program's own message loop.
class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void closeOnAReadOnlyFolder_data();
    void closeOnAReadOnlyFolder();

private:
    Hosts m_hosts;
};

void TestShutdown::closeOnAReadOnlyFolder_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ends");
    // Button to press in the close prompt, and whether the program should then end.
    QTest::newRow("close without saving") << u"Закрыть без сохранения"_s << true;
    QTest::newRow("cancel") << u"Отмена"_s << false;
}

void TestShutdown::closeOnAReadOnlyFolder() {
    QFETCH(QString, button);
    QFETCH(bool, ends);
    TempWorkDir dir;
    ConfigList list;
    list.setLine(layout::accountLoginLine(1), u"Вася"_s);
    list.setLine(layout::accountPasswordLine(1), u"секрет"_s);
    list.setLine(layout::friendLine(1), u"Друг"_s);
    // The exact bytes on disk, cp1251 text passed through EncodeFile, compared again at the end to
    // show nothing rewrote the file.
    const QByteArray saved = ConfigStore::EncodeFile(cp1251::encode(list.text()));
    {
        QFile f(dir.file(u"config.ex"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(saved), saved.size());
    }
    // Part of the file list that must stay the same.
    QFile(dir.file(u"clock.htm"_s)).open(QIODevice::WriteOnly);
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
    TestMount readOnly = TestMount::readOnly(dir.path());
    // Without the read-only mount the scenario cannot be built, so the test is skipped.
    if (!readOnly.ok())
        QSKIP("needs root to make a read-only bind mount");

    // As the program entry builds it.
    RecordingAlerts alerts;
    auto* window = new TForm1(QWebEngineProfile::defaultProfile(), m_hosts, &alerts);
    auto* w2 = new W2Window(QWebEngineProfile::defaultProfile());
    window->setSecondWindow(w2);
    window->show();
    w2->show(); // open beside it, as W2 often is; it only hides when closed
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QStringList boxTexts;
    QList<QStringList> boxButtons;
    bool quitByTest = false;
    bool visibleAfterCancel = false;
    QTimer clicker;
    clicker.setInterval(50);
    // Polls every 50 ms, because the box is modal and exec is still running the loop.
    connect(&clicker, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxTexts << box->text();
        QStringList captions;
        QAbstractButton* wanted = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            captions << b->text();
            if (b->text() == button)
                wanted = b;
        }
        boxButtons << captions;
        if (!wanted) {
            box->reject(); // not the box the close should show; the test fails below
            return;
        }
        QTest::mouseClick(wanted, Qt::LeftButton);
        // On cancel the program keeps running, so after 500 ms the test records visibility and
        // ends the loop itself.
        if (!ends)
            QTimer::singleShot(500, [&] {
                visibleAfterCancel = window->isVisible();
                quitByTest = true;
                QApplication::exit(1); // exit, not quit: quit asks every window to close first
            });
    });
    clicker.start();
    // Queued so the close happens inside exec, like a click on the title bar's button.
    QTimer::singleShot(0, window, [window] { window->close(); }); // the title bar's close
    // Fallback after 30 s; quitByTest then marks that the program did not end on its own.
    QTimer::singleShot(30000, [&] {
        quitByTest = true;
        QApplication::exit(1); // exit, not quit: quit asks every window to close first
    });
    QApplication::exec();
    clicker.stop();

    // Exactly one message box appeared.
    QCOMPARE(boxButtons.size(), 1);
    // Sorted so the buttons' order on the box does not matter.
    boxButtons[0].sort();
    QCOMPARE(boxButtons[0], (QStringList{u"Закрыть без сохранения"_s, u"Отмена"_s}));
    QVERIFY2(boxTexts[0].contains(u"config"_s), qPrintable(boxTexts[0]));
    if (ends) {
        QVERIFY2(!quitByTest, "the program did not end");
        QVERIFY(!window->isVisible());
    } else {
        QVERIFY(visibleAfterCancel);
        QVERIFY(window->isVisible());
    }
    // The read-only folder kept config.ex unchanged and gained no files.
    QCOMPARE(readFile(dir.file(u"config.ex"_s)), saved);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    // Both windows were made without a parent, so the test deletes them.
    delete window;
    delete w2;
}

ORVIX_ENGINE_TEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
