#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/cp1251.h"

#include "mounts.h"
#include "tempworkdir.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace orvix;
using namespace Qt::StringLiterals;

// The installed launcher (which scripts/start.sh starts the program through) makes the data
// folder and, on a first start, a config.ex holding the whole layout with every line empty.
class TestFirstConfig : public QObject {
    Q_OBJECT
private slots:
    void firstStartGetsTheWholeEmptyLayout();
    void existingFileIsLeftAlone_data();
    void existingFileIsLeftAlone();
    void programStartsWhereNoFileCanBeWritten_data();
    void programStartsWhereNoFileCanBeWritten();

private:
    // Runs the launcher with `home` as the data folder and pwd as the program; returns the
    // folder the program ran in.
    static QString launch(const QString& home) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORVIX_HOME"_s, home);
        env.insert(u"ORVIX_BIN"_s, u"/bin/pwd"_s);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORVIX_LAUNCHER), {});
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            qWarning() << p.readAllStandardError();
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
};

void TestFirstConfig::firstStartGetsTheWholeEmptyLayout() {
    TempWorkDir dir;
    const QString home = dir.file(u"new/data folder"_s);
    QCOMPARE(launch(home), home);
    QFile f(home + u"/config.ex"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();

    // 68 lines: 67 CR LF separators, nothing else.
    QByteArray plain;
    for (int i = 0; i < 67; ++i)
        plain += "\r\n";
    QCOMPARE(ConfigStore::DecodeFile(stored), plain);
    // Base64 in lines of 72 characters, each ending in CR LF, the rest on a last line.
    const QList<QByteArray> lines = stored.split('\n');
    QCOMPARE(lines.size(), 4); // three lines and nothing after the final CR LF
    QCOMPARE(lines[0].size(), 73);
    QCOMPARE(lines[1].size(), 73);
    QVERIFY(lines[2].endsWith('\r'));
    QCOMPARE(lines[3], QByteArray());
    QCOMPARE(stored, ConfigStore::EncodeFile(plain));

    ConfigList list;
    list.setText(cp1251::decode(ConfigStore::DecodeFile(stored)));
    QCOMPARE(list.lineCount(), layout::kLayoutLines);
    for (int n = 0; n < layout::kLayoutLines; ++n)
        QCOMPARE(list.line(n), QString());
    QVERIFY(!QFile::exists(home + u"/config.ex.first"_s));
    // It will hold passwords: private from the start, as every save keeps it.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                QFile::WriteOther | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestFirstConfig::existingFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("saved settings") << u"file"_s;
    QTest::newRow("unreadable file") << u"unreadable"_s;
    QTest::newRow("a folder of that name") << u"folder"_s;
    QTest::newRow("dangling link") << u"link"_s;
}

void TestFirstConfig::existingFileIsLeftAlone() {
    QFETCH(QString, kind);
    TempWorkDir dir;
    const QString home = dir.path();
    const QString config = dir.file(u"config.ex"_s);
    const QByteArray saved = ConfigStore::EncodeFile("ok\r\nsecret");
    if (kind == u"folder"_s) {
        QVERIFY(QDir(home).mkdir(u"config.ex"_s));
    } else if (kind == u"link"_s) {
        QVERIFY(QFile::link(dir.file(u"elsewhere/config.ex"_s), config));
    } else {
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(saved);
        f.close();
        if (kind == u"unreadable"_s)
            QVERIFY(f.setPermissions({}));
    }
    QCOMPARE(launch(home), home);
    if (kind == u"folder"_s) {
        QVERIFY(QFileInfo(config).isDir());
    } else if (kind == u"link"_s) {
        QVERIFY(QFileInfo(config).isSymLink());
        QVERIFY(!QFile::exists(dir.file(u"elsewhere/config.ex"_s)));
    } else {
        QFile f(config);
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
    }
}

void TestFirstConfig::programStartsWhereNoFileCanBeWritten_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
}

// The program itself says what is wrong with the folder; the launcher must not keep it from
// starting, nor leave a half-written file behind.
void TestFirstConfig::programStartsWhereNoFileCanBeWritten() {
    QFETCH(bool, full);
    TempWorkDir dir;
    const QString home = dir.file(u"data"_s);
    QVERIFY(QDir().mkpath(home));
    TestMount mount = full ? TestMount::tmpfs(home, "8k") : TestMount::readOnly(home);
    if (!mount.ok())
        QSKIP("needs root to mount a tmpfs or a read-only bind mount");
    if (full) {
        QFile filler(home + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QCOMPARE(launch(home), home);
    QVERIFY(!QFile::exists(home + u"/config.ex.first"_s));
}

QTEST_GUILESS_MAIN(TestFirstConfig)
#include "tst_firstconfig.moc"
