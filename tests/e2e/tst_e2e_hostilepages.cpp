#include "actions/backpackpanel.h"
#include "app/form1.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "w2/characterpages.h"

#include "e2efixture.h"
#include "enginetestmain.h"
#include "stallprobe.h"

#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEngineProfile>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kStallBoundMs = 250; // generous for a loaded CI machine
const QString kParserFailure = u" Ошибка - Главный парсер"_s;

} // namespace

// Pages made to wear the reader out, from the world's hostile routes, read by the real panels
// and the real engine while a probe watches the GUI thread.
class TestHostilePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void backpackReadsOrRefusesThePage_data();
    void backpackReadsOrRefusesThePage();
    void w2ReadsOrRefusesThePage_data();
    void w2ReadsOrRefusesThePage();
    void w2RewritesOrRefusesACharacterPage_data();
    void w2RewritesOrRefusesACharacterPage();

private:
    int parserFailures() const;
    // Loads the address into the browser; the probe watches from the document's completion
    // (when reading starts) until `done` holds.
    bool loadAndWatch(Browser& browser, const QString& address, const std::function<bool()>& done,
                      qint64* gapMs);

    E2eFixture m_e2e;
};

void TestHostilePages::initTestCase() {
    QVERIFY(m_e2e.startWorld());
    QVERIFY(m_e2e.makeProgramFolder());
    m_e2e.buildWindows();
}

void TestHostilePages::cleanupTestCase() {
    m_e2e.closeWindows();
    m_e2e.removeProgramFolder();
}

int TestHostilePages::parserFailures() const {
    int n = 0;
    for (const QString& line : m_e2e.window->log().lines())
        n += line.endsWith(kParserFailure) ? 1 : 0;
    return n;
}

bool TestHostilePages::loadAndWatch(Browser& browser, const QString& address,
                                    const std::function<bool()>& done, qint64* gapMs) {
    StallProbe probe;
    QSignalSpy complete(&browser, &Browser::DocumentComplete);
    const auto started = connect(
        &browser, &Browser::DocumentComplete, &probe, [&] { probe.start(); }, Qt::DirectConnection);
    browser.Navigate(address);
    const bool ok = QTest::qWaitFor([&] { return !complete.isEmpty() && done(); }, 120000);
    // A little longer, so that work queued behind the result is seen as well.
    QTest::qWait(300);
    *gapMs = probe.longestGapMs();
    disconnect(started);
    qInfo("GUI stall while reading %s: %lld ms", qPrintable(address), *gapMs);
    return ok;
}

void TestHostilePages::backpackReadsOrRefusesThePage_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<bool>("refused");
    // 4,096 nested elements and a million end tags that close nothing: a 4 MB text, read.
    QTest::newRow("nested, stray end tags, 4 MB")
        << u"hostile/nested?depth=4096&strays=1000000&backpack=1"_s << u"Щит бездны"_s << false;
    // The same at 12 MB is over the 8 MB bound: not read, the list reads as empty.
    QTest::newRow("nested, stray end tags, 12 MB")
        << u"hostile/nested?depth=4096&strays=3000000&backpack=1"_s << u"Пусто.."_s << true;
    QTest::newRow("50 MB") << u"hostile/big?mb=50&kind=backpack"_s << u"Пусто.."_s << true;
}

void TestHostilePages::backpackReadsOrRefusesThePage() {
    QFETCH(QString, path);
    QFETCH(QString, firstRow);
    QFETCH(bool, refused);
    auto* webRuk = m_e2e.window->findChild<Browser*>(u"WebRuk"_s);
    QVERIFY(webRuk);
    BackpackPanel& panel = m_e2e.window->backpack();
    QTest::mouseClick(m_e2e.window->findChild<QLabel*>(u"XPLabel13"_s), Qt::LeftButton);
    QVERIFY(panel.isVisible());
    // Whatever the game's own page gave first is read before the hostile one comes.
    QTest::qWait(2000);
    const int failures = parserFailures();
    qint64 gap = 0;
    const bool read = loadAndWatch(
        *webRuk, u"http://www.tarvo.test/"_s + path,
        [&] { return panel.row(1)->text() == firstRow && !panel.row(1)->isHidden(); }, &gap);
    QVERIFY2(read, qPrintable(panel.row(1)->text()));
    QCOMPARE(parserFailures(), failures + (refused ? 1 : 0));
    QCOMPARE(panel.height(), 57);
    QCOMPARE(panel.MemoRuk().text().isEmpty(), refused);
    QVERIFY2(gap <= kStallBoundMs, qPrintable(u"GUI thread blocked for %1 ms"_s.arg(gap)));
}

void TestHostilePages::w2ReadsOrRefusesThePage_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    QTest::newRow("nested, stray end tags, 4 MB")
        << u"hostile/nested?depth=4096&strays=1000000"_s << false;
    QTest::newRow("nested, stray end tags, 12 MB")
        << u"hostile/nested?depth=4096&strays=3000000"_s << true;
}

void TestHostilePages::w2ReadsOrRefusesThePage() {
    QFETCH(QString, path);
    QFETCH(bool, refused);
    const int failures = parserFailures();
    const QString address = u"http://www.tarvo.test/"_s + path;
    qint64 gap = 0;
    const bool read = loadAndWatch(
        m_e2e.w2->WebB2(), address,
        [&] {
            return parserFailures() > failures ||
                   m_e2e.w2->Memo1().text().contains(u"<TITLE>Бездна</TITLE>"_s);
        },
        &gap);
    QVERIFY(read);
    QCOMPARE(parserFailures(), failures + (refused ? 1 : 0));
    QCOMPARE(m_e2e.w2->WebB2().LocationURL(), address);
    if (!refused) {
        // Read whole: every stray end tag is gone, the nesting is there.
        const QString text = m_e2e.w2->Memo1().text();
        QVERIFY(text.startsWith(u"  <HTML><HEAD>"_s));
        QVERIFY(text.endsWith(u"</BODY></HTML>\r\n"_s));
        QCOMPARE(text.count(u"<DIV>"_s), 4096);
        QCOMPARE(text.count(u"</b>"_s), 0);
    } else {
        QCOMPARE(m_e2e.w2->Memo1().text(), QString());
    }
    QVERIFY2(gap <= kStallBoundMs, qPrintable(u"GUI thread blocked for %1 ms"_s.arg(gap)));
}

void TestHostilePages::w2RewritesOrRefusesACharacterPage_data() {
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("refused");
    // Over the bound: never read, so never taken for a character page.
    QTest::newRow("50 MB") << 50 << true;
    // Just under it: read, rewritten into the copy, and the copy read back.
    QTest::newRow("7 MB") << 7 << false;
}

void TestHostilePages::w2RewritesOrRefusesACharacterPage() {
    QFETCH(int, megabytes);
    QFETCH(bool, refused);
    const int failures = parserFailures();
    const QString address =
        u"http://www.tarvo.test/hostile/big?mb=%1&kind=character"_s.arg(megabytes);
    qint64 gap = 0;
    const bool done = loadAndWatch(
        m_e2e.w2->WebB2(), address,
        [&] {
            return refused ? parserFailures() > failures
                           : m_e2e.w2->WebB2().LocationURL().startsWith(u"file:"_s) &&
                                 m_e2e.w2->FollowAddress() &&
                                 m_e2e.w2->Memo1().text().contains(u"Сила удара:"_s);
        },
        &gap);
    QVERIFY(done);
    QCOMPARE(parserFailures(), failures + (refused ? 1 : 0));
    QCOMPARE(m_e2e.window->characterPages()->CharacterName(), refused ? QString() : u"Громила"_s);
    if (refused) {
        QCOMPARE(m_e2e.w2->Memo1().text(), QString());
        QCOMPARE(m_e2e.w2->WebB2().LocationURL(), address);
        QVERIFY(!QFile::exists(m_e2e.file(u"temp.htm"_s)));
    } else {
        QVERIFY(m_e2e.w2->Memo1().text().size() > megabytes * 1000000);
        QCOMPARE(m_e2e.w2->UrlEdit->text(), address);
    }
    QVERIFY2(gap <= kStallBoundMs, qPrintable(u"GUI thread blocked for %1 ms"_s.arg(gap)));
}

ORVIX_ENGINE_TEST_MAIN(TestHostilePages)
#include "tst_e2e_hostilepages.moc"
