#include "app/form1.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "browser/webenginebrowser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "w2/characterpages.h"

#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"
#include "worldprocess.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

QList<QJsonObject> requestsTo(WorldProcess& world, int since, const QString& host,
                              const QString& path) {
    QList<QJsonObject> out;
    for (const auto& v : world.log(since))
        if (v.toObject().value(u"host"_s).toString() == host &&
            v.toObject().value(u"path"_s).toString() == path)
            out << v.toObject();
    return out;
}

} // namespace

// A friend's page in W2 becomes the enriched copy: the real engine, numira and the world.
class TestCharacterPageSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void friendsPageBecomesTheEnrichedCopy();
    void copyCannotReadLocalFiles();
    void photoListIsFetchedOncePerRun();

private:
    // Opens the friend in slot 1 and waits for the copy to be in.
    bool openFriend(const QString& name);

    WorldProcess m_world;
    std::unique_ptr<TempWorkDir> m_dir;
    Hosts m_hosts;
    RecordingAlerts m_alerts;
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<W2Window> m_w2;
};

void TestCharacterPageSession::initTestCase() {
    QVERIFY(m_world.start());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_world.port()));
    m_dir = std::make_unique<TempWorkDir>();
    ConfigList seed;
    seed.setLine(15, u"Knight"_s);
    seed.setLine(16, u"Тестер"_s);
    QFile f(m_dir->file(u"config.ex"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ConfigStore::EncodeFile(cp1251::encode(seed.text())));
    f.close();
    m_window = std::make_unique<TForm1>(QWebEngineProfile::defaultProfile(), m_hosts, &m_alerts);
    m_w2 = std::make_unique<W2Window>(QWebEngineProfile::defaultProfile());
    m_window->setSecondWindow(m_w2.get());
    m_window->show();
}

void TestCharacterPageSession::cleanupTestCase() {
    m_window.reset();
    m_w2.reset();
    m_dir.reset();
}

bool TestCharacterPageSession::openFriend(const QString& name) {
    int slot = 0;
    for (int s = 1; s <= kFriendSlots && !slot; ++s)
        if (m_window->friends().name(s) == name)
            slot = s;
    if (!slot)
        return false;
    QSignalSpy done(&m_w2->WebB2(), &Browser::DocumentComplete);
    m_window->friends().on(slot)->trigger();
    // The game's page, then the copy from temp.htm.
    return QTest::qWaitFor(
        [&] {
            return done.size() >= 2 && m_w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                   m_w2->FollowAddress() && m_w2->Memo1().text().contains(u"Сила удара:"_s);
        },
        20000);
}

void TestCharacterPageSession::friendsPageBecomesTheEnrichedCopy() {
    // Knight at the world, by hand: items and own values as the library reads them, plus the
    // rings the client knows by their pictures (ring1: +30 price, +5 against critical, +10
    // dodging; ringysmer: +110 price, +40 against critical, +40 dodging).
    const QJsonObject knight = m_world.character(u"Knight"_s);
    const int stated[] = {580, 27, 4, 10, 0, 2, 3, 1, 0, 0, 0, 6, 10, 13, 1, 0, 0};
    const QJsonObject numbers = knight.value(u"numbers"_s).toObject();
    QCOMPARE(numbers.size(), int(std::size(stated)));
    for (std::size_t k = 0; k < std::size(stated); ++k)
        QCOMPARE(numbers.value(QString::fromLatin1(kBonusKeys[k])).toInt(-1), stated[k]);
    QCOMPARE(knight.value(u"rings"_s).toArray(),
             (QJsonArray{u"i/ring1.gif"_s, u"i/ringysmer.gif"_s}));
    const QString summary = u"<HR size=1>Одет на сумму: 720 + артефакты!<BR>Сила удара: 10-13"
                            "<BR>Броня: 2/3/1<BR>Мф. критического удара: 27 %<BR>Мф. против "
                            "критического удара: 49 %<BR>Мф. увертывания: 60 %<BR>Мастерство "
                            "владения мечами: + 6"_s;

    QGuiApplication::clipboard()->setText(u"before"_s);
    QVERIFY(openFriend(u"Knight"_s));
    // The copy as the engine shows it: the summary in the old text form, in front of the rule.
    const QString copy = m_w2->Memo1().text();
    QVERIFY2(copy.contains(summary + u"\r\n<HR>"_s), qPrintable(copy));
    // The photo column holds the photo the makers' list gives this name.
    QVERIFY(copy.contains(u"</TD><TD vAlign=top><IMG src=\"http://www.orvix.test/orvix/foto/"_s));
    QVERIFY(copy.contains(u"sirkn.gif"_s));
    QVERIFY(copy.contains(u"href=\"http://www.tarvo.test/i/main.css\""_s));
    QVERIFY(!copy.contains(u"src=\"/"_s));
    QVERIFY(!QFile::exists(m_dir->file(u"temp.htm"_s)));
    QCOMPARE(m_w2->UrlEdit->text(), u"http://www.tarvo.test/inf.pl?login=Knight"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [Knight] "_s);
    QCOMPARE(m_window->characterPages()->CharacterName(), u"Knight"_s);
}

void TestCharacterPageSession::copyCannotReadLocalFiles() {
    QVERIFY(m_w2->WebB2().LocationURL().startsWith(u"file:"_s));
    QFile secret(m_dir->file(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QVariant read;
    bool done = false;
    const QString probe =
        u"(function () { try { const x = new XMLHttpRequest(); x.open('GET', '%1', false);"
        u" x.send(); return x.responseText; } catch (e) { return 'blocked'; } })()"_s.arg(
            QUrl::fromLocalFile(secret.fileName()).toString());
    m_w2->engine().page()->runJavaScript(probe, [&](const QVariant& r) {
        read = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY2(!read.toString().contains(u"secret"_s), qPrintable(read.toString()));
    // It still shows the game's pictures and style sheet.
    done = false;
    m_w2->engine().page()->runJavaScript(
        u"(function () { const css = document.querySelector('link[rel=stylesheet]');"
        u" const pictures = Array.from(document.images);"
        u" return [!!css && css.sheet !== null, pictures.length,"
        u" pictures.filter(i => i.complete && i.naturalWidth > 0).length]; })()"_s,
        [&](const QVariant& r) {
            read = r;
            done = true;
        });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    const QVariantList shown = read.toList();
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown[0].toBool());
    QVERIFY(shown[1].toInt() >= 3);
    QCOMPARE(shown[2].toInt(), shown[1].toInt());
}

void TestCharacterPageSession::photoListIsFetchedOncePerRun() {
    // The first copy of this run asked for the list already.
    const int since = m_world.lastSeq();
    QVERIFY(openFriend(u"Тестер"_s));
    QVERIFY(requestsTo(m_world, since, m_hosts.makers, u"/orvix/foto/all2.htm"_s).isEmpty());
    QVERIFY(!m_window->characterPages()->PhotoListPending());
    // Тестер has no photo: no photo page is asked for and the column stays as it was.
    QVERIFY(requestsTo(m_world, since, m_hosts.makers, u"/orvix/foto/"_s).isEmpty());
    QVERIFY(!m_w2->Memo1().text().contains(u"orvix/foto/"_s));
    QVERIFY(m_w2->Memo1().text().contains(u"Информация о Тестер"_s));
}

ORVIX_ENGINE_TEST_MAIN(TestCharacterPageSession)
#include "tst_e2e_charpage.moc"
