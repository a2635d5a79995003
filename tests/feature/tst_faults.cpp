#include "app/form1.h"
#include "core/configlayout.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "settings/settingspanel.h"

#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QFile>
#include <QMessageBox>
#include <QWebEngineProfile>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// Makes a folder read-only for the life of the guard: by its mode, and, for root, whom modes
// don't stop, by the file system's immutable flag.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        m_mode = QFile::permissions(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
#if defined(Q_OS_LINUX)
        if (::geteuid() == 0)
            m_immutable = setFlag(FS_IMMUTABLE_FL, true);
#endif
    }
    ~ReadOnlyFolder() {
#if defined(Q_OS_LINUX)
        if (m_immutable)
            setFlag(FS_IMMUTABLE_FL, false);
#endif
        QFile::setPermissions(m_path, m_mode);
    }
    // Whether this process can still make a file there.
    bool holds() const {
        QFile probe(m_path + u"/probe"_s);
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
#if defined(Q_OS_LINUX)
    bool setFlag(int flag, bool on) const {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | flag) : (flags & ~flag);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    bool m_immutable = false;
#endif
    QString m_path;
    QFileDevice::Permissions m_mode;
};

QWebEngineProfile* profile() {
    return QWebEngineProfile::defaultProfile();
}

void writeConfig(const TempWorkDir& dir, const ConfigList& list) {
    QFile f(dir.file(u"config.ex"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ConfigStore::EncodeFile(cp1251::encode(list.text())));
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void readOnlyFolderLosesNothing();
    void fullDiskLogIsReported();
};

void TestFaults::readOnlyFolderLosesNothing() {
    TempWorkDir dir;
    ConfigList saved;
    saved.setLine(layout::accountLoginLine(1), u"Вася"_s);
    saved.setLine(layout::friendLine(1), u"Ann"_s);
    writeConfig(dir, saved);
    const QByteArray before = [&] {
        QFile f(dir.file(u"config.ex"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.holds())
        QSKIP("this file system lets the test write into a read-only folder");

    RecordingAlerts alerts;
    TForm1 window(profile(), Hosts(), &alerts);
    // The plain copy can't be made there: the load says so and starts empty.
    QCOMPARE(alerts.warnings, QStringList{u"I/O - config.ex"_s});
    QCOMPARE(window.configList().line(layout::friendLine(1)), QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A line that can't reach the file: the user is told, the line stays in memory.
    alerts.messages.clear();
    window.log().LogError(u"проверка"_s);
    QCOMPARE(alerts.messages, QStringList{u"BugRep-is сломан! ... падла!"_s});
    QVERIFY(window.log().lines().last().endsWith(u" проверка"_s));

    // Closing can't save: the window stays open with everything the user set.
    window.settings().Check3->setChecked(true);
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(!shown.isEmpty());
    QVERIFY(window.settings().Check3->isChecked());
    // And the saved file is as it was, to be read once the folder can be written again.
    QFile after(dir.file(u"config.ex"_s));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestFaults::fullDiskLogIsReported() {
#if defined(Q_OS_LINUX)
    TempWorkDir dir;
    RecordingAlerts alerts;
    DiagnosticLog log(alerts);
    // Room for a few lines only, as on a disk that fills up.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 300;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int k = 0; k < 20; ++k)
        log.LogError(u"строка %1"_s.arg(k));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!alerts.messages.isEmpty());
    QCOMPARE(alerts.messages.first(), u"BugRep-is сломан! ... падла!"_s);
    QCOMPARE(log.lines().size(), 20); // nothing is lost in memory
    // Once there is room again, the whole log reaches the file.
    log.LogError(u"снова место"_s);
    QFile file(dir.file(DiagnosticLog::fileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = cp1251::decode(file.readAll());
    QVERIFY(text.contains(u"строка 0\r\n"_s));
    QVERIFY(text.contains(u"строка 19\r\n"_s));
    QVERIFY(text.endsWith(u"снова место\r\n"_s));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

ORVIX_ENGINE_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
