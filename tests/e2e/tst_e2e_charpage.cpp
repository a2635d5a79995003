#include "app/form1.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "browser/webenginebrowser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "friends/friendslist.h"
#include "w2/characterpages.h"

#include "e2efixture.h"
#include "enginetestmain.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {} // namespace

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

    E2eFixture m_e2e;
};

void TestCharacterPageSession::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    ConfigList seed;
    seed.setLine(layout::friendLine(1), u"Knight"_s);
    seed.setLine(layout::friendLine(2), u"Тестер"_s);
    QVERIFY(m_e2e.makeProgramFolder(seed));
    m_e2e.buildWindows();
}

void TestCharacterPageSession::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

bool TestCharacterPageSession::openFriend(const QString& name) {
    int slot = 0;
    for (int s = 1; s <= kFriendSlots && !slot; ++s)
        if (m_e2e.window->friends().name(s) == name)
            slot = s;
    if (!slot)
        return false;
    QSignalSpy done(&m_e2e.w2->WebB2(), &Browser::DocumentComplete);
    m_e2e.window->friends().on(slot)->trigger();
    // The game's page, then the copy from temp.htm.
    return QTest::qWaitFor(
        [&] {
            return done.size() >= 2 && m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                   m_e2e.w2->FollowAddress() && m_e2e.w2->Memo1().text().contains(u"Сила удара:"_s);
        },
        20000);
}

void TestCharacterPageSession::friendsPageBecomesTheEnrichedCopy() {
    // Knight at the world, by hand: items and own values as the library reads them, plus the
    // rings the client knows by their pictures (ring1: +30 price, +5 against critical, +10
    // dodging; ringysmer: +110 price, +40 against critical, +40 dodging).
    const QJsonObject knight = m_e2e.world.character(u"Knight"_s);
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
    const QString copy = m_e2e.w2->Memo1().text();
    QVERIFY2(copy.contains(summary + u"\r\n<HR>"_s), qPrintable(copy));
    // The photo column holds the photo the makers' list gives this name.
    QVERIFY(copy.contains(u"</TD><TD vAlign=top><IMG src=\"http://www.orvix.test/orvix/foto/"_s));
    QVERIFY(copy.contains(u"sirkn.gif"_s));
    QVERIFY(copy.contains(u"href=\"http://www.tarvo.test/i/main.css\""_s));
    QVERIFY(!copy.contains(u"src=\"/"_s));
    QVERIFY(!QFile::exists(m_e2e.file(u"temp.htm"_s)));
    QCOMPARE(m_e2e.w2->UrlEdit->text(), u"http://www.tarvo.test/inf.pl?login=Knight"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"private [Knight] "_s);
    QCOMPARE(m_e2e.window->characterPages()->CharacterName(), u"Knight"_s);
}

void TestCharacterPageSession::copyCannotReadLocalFiles() {
    QVERIFY(m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s));
    QFile secret(m_e2e.file(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QVariant read;
    bool done = false;
    const QString probe =
        u"(function () { try { const x = new XMLHttpRequest(); x.open('GET', '%1', false);"
        u" x.send(); return x.responseText; } catch (e) { return 'blocked'; } })()"_s.arg(
            QUrl::fromLocalFile(secret.fileName()).toString());
    m_e2e.w2->engine().page()->runJavaScript(probe, [&](const QVariant& r) {
        read = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY2(!read.toString().contains(u"secret"_s), qPrintable(read.toString()));
    // It still shows the game's pictures and style sheet.
    done = false;
    m_e2e.w2->engine().page()->runJavaScript(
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
    const int since = m_e2e.world.lastSeq();
    QVERIFY(openFriend(u"Тестер"_s));
    QVERIFY(m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/orvix/foto/all2.htm"_s).isEmpty());
    QVERIFY(!m_e2e.window->characterPages()->PhotoListPending());
    // Тестер has no photo: no photo page is asked for and the column stays as it was.
    QVERIFY(m_e2e.requestsTo(since, m_e2e.hosts.makers, u"/orvix/foto/"_s).isEmpty());
    QVERIFY(!m_e2e.w2->Memo1().text().contains(u"orvix/foto/"_s));
    QVERIFY(m_e2e.w2->Memo1().text().contains(u"Информация о Тестер"_s));
}

ORVIX_ENGINE_TEST_MAIN(TestCharacterPageSession)
#include "tst_e2e_charpage.moc"
