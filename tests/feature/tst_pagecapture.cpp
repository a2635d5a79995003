/*
 * Checks page capture against a real, hidden web engine browser. Each test writes HTML into a
 * temporary work directory and navigates to it. It waits for DocumentComplete, then calls
 * CapturePageHtml and compares the text given to the callback, and the text left in the shared
 * PageBuffer, with the re-serialized upper-case form. The capture helper returns when the callback
 * runs or the diagnostic log gains a line, so a failed capture shows up as one log line plus the
 * sentinel result. The last test uses FakeBrowser to check that CaptureAndReadPage delivers
 * results in call order and drops any result that a later one overtook.
 */
#include "browser/webenginebrowser.h"
#include "core/diagnosticlog.h"
#include "fakebrowser.h"
#include "session/pagecapture.h"

#include "enginetestmain.h"
#include "recordingalerts.h"
#include "tempworkdir.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineProfile>

using namespace orvix;

namespace {

// Builds a QString from UTF-8 so literals with Cyrillic text compare exactly with the captured
// text.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Source HTML of the game's era: lower-case tags, bare and quoted values, omitted end tags, a
// table without TBODY, comments, indentation.
const char kSource[] = R"(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>Рюкзак</title>
<link rel="stylesheet" type="text/css" href="i/main.css">
</head>
<body bgcolor="#EEEEEE" leftmargin=0 topmargin=0>
<!--шапка-->
<table width="100%" border="0" cellspacing="0" cellpadding="0">
 <tr>
  <td valign="TOP"><a href="/encicl/object/helmet2.html" target="_blank"><b>Щит</b></a>
  <td valign=top nowrap><font color="#FF0000">x</font><br>
</table>
<br>
<hr>
<!--Рюкзак-->
<p class="note">Информация о   "A" & B
<p><a href="main.pl?set=1&n=2&tmp=3">надеть</a></font><br>
</body>
</html>
)";

// Expected capture of kSource: two leading spaces, upper-case tag names, lower-cased colour
// values, quotes dropped where a value allows it, CRLF after block elements, an inserted TBODY,
// closing TD and P added, runs of spaces collapsed to one, and & written as &amp; both in text and
// in the href.
const char kCaptured[] =
    "  <HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
    "<TITLE>Рюкзак</TITLE><LINK rel=stylesheet type=text/css href=\"i/main.css\"></HEAD>\r\n"
    "<BODY bgColor=#eeeeee leftMargin=0 topMargin=0><!--шапка-->\r\n"
    "<TABLE width=\"100%\" border=0 cellSpacing=0 cellPadding=0><TBODY><TR><TD vAlign=top>"
    "<A href=\"/encicl/object/helmet2.html\" target=_blank><B>Щит</B></A> </TD>"
    "<TD vAlign=top noWrap><FONT color=#ff0000>x</FONT><BR> </TD></TR></TBODY></TABLE>"
    "<BR>\r\n<HR><!--Рюкзак-->\r\n<P class=note>Информация о \"A\" &amp; B </P>\r\n"
    "<P><A href=\"main.pl?set=1&amp;n=2&amp;tmp=3\">надеть</A><BR></P></BODY></HTML>\r\n";

} // namespace

class TestPageCapture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sourcePageCapturesToTheOldForm();
    void framesetKeepsItsFramesOut();
    void emptyBrowserLogsOnceAndLeavesTheText_data();
    void emptyBrowserLogsOnceAndLeavesTheText();
    void xmlDocumentIsNoPage();
    void resultsComeInOrderAndOvertakenOnesAreDropped();

private:
    // Writes html to the named file in the work directory, navigates to it and waits up to 15 s
    // for DocumentComplete; false if the write is short or no completion comes.
    bool load(const QString& name, const QByteArray& html);
    // Runs one capture and returns its text, or the sentinel "untouched" if the callback never
    // ran; called, when given, reports whether it ran.
    QString capture(bool* called = nullptr);

    std::unique_ptr<TempWorkDir> m_dir;
    RecordingAlerts m_alerts;
    std::unique_ptr<DiagnosticLog> m_log;
    std::unique_ptr<WebEngineBrowser> m_browser;
    // Not reset in init, so its text carries over from one test function to the next unless a test
    // sets it.
    PageBuffer m_buffer;
};

// A fresh work directory, a log reporting to m_alerts and a hidden browser on the default profile
// for every test function.
void TestPageCapture::init() {
    m_dir = std::make_unique<TempWorkDir>();
    m_log = std::make_unique<DiagnosticLog>(m_alerts);
    m_browser = std::make_unique<WebEngineBrowser>(QWebEngineProfile::defaultProfile(),
                                                   WebEngineBrowser::Visibility::Hidden);
}

// Released in the reverse order of init.
void TestPageCapture::cleanup() {
    m_browser.reset();
    m_log.reset();
    m_dir.reset();
}

bool TestPageCapture::load(const QString& name, const QByteArray& html) {
    QFile f(m_dir->file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size())
        return false;
    f.close();
    // The spy is made before Navigate so a completion signalled during or just after the call is
    // still counted.
    QSignalSpy done(m_browser.get(), &Browser::DocumentComplete);
    // The local path becomes a percent-encoded file URL; the encoded form is ASCII, so Latin-1
    // conversion keeps it intact.
    m_browser->Navigate(QString::fromLatin1(QUrl::fromLocalFile(f.fileName()).toEncoded()));
    return done.wait(15000);
}

QString TestPageCapture::capture(bool* called) {
    QString html = s("untouched");
    bool finished = false;
    // Any log line past this count is taken as the capture's failure report.
    const qsizetype logged = m_log->lines().size();
    CapturePageHtml(*m_browser, m_buffer, *m_log, [&](const QString& text) {
        html = text;
        finished = true;
    });
    // Stops on either outcome; on the 5 s timeout it only warns, and the caller's comparisons then
    // fail on the sentinel.
    if (!QTest::qWaitFor([&] { return finished || m_log->lines().size() > logged; }, 5000))
        qWarning("the capture never finished");
    if (called)
        *called = finished;
    return html;
}

void TestPageCapture::sourcePageCapturesToTheOldForm() {
    QVERIFY(load(s("page.html"), QByteArray(kSource)));
    const QString html = capture();
    // Prints the whole captured text before comparing so a mismatch shows exactly what came out.
    if (html != s(kCaptured))
        qWarning().noquote() << "captured:" << html;
    QCOMPARE(html, s(kCaptured));
    // The buffer holds the same text the callback received.
    QCOMPARE(m_buffer.text(), html);
    // The markers the backpack reads come out as the features expect them.
    for (const char* marker : {"<!--Рюкзак-->", "</FONT><BR>", "amp", "_blank>", "</A>"})
        QVERIFY2(html.contains(s(marker)), marker);

    // A second capture replaces the first one's text.
    QVERIFY(load(s("other.html"), QByteArray("<p>second")));
    // Even a bare fragment gets HEAD, BODY and a closing P, and the buffer is replaced, not
    // appended to.
    QCOMPARE(capture(), s("  <HTML><HEAD></HEAD>\r\n<BODY><P>second</P></BODY></HTML>\r\n"));
    QCOMPARE(m_buffer.text(), s("  <HTML><HEAD></HEAD>\r\n<BODY><P>second</P></BODY></HTML>\r\n"));
    // Successful captures write nothing to the diagnostic log.
    QVERIFY(m_log->lines().isEmpty());
}

// Only the top document is serialized: the FRAME elements keep their src, but the text loaded
// inside the frames does not appear.
void TestPageCapture::framesetKeepsItsFramesOut() {
    // Written directly so both frames have a real page to load.
    QFile inner(m_dir->file(s("inner.html")));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    inner.write("<p>inside the frame");
    inner.close();
    QVERIFY(load(s("frames.html"), QByteArray("<html><frameset rows=\"*,150\">\n"
                                              "<frame name=\"main\" src=\"inner.html\">\n"
                                              "<frame name=\"online\" src=\"inner.html\">\n"
                                              "</frameset></html>")));
    const QString html = capture();
    QCOMPARE(html, s("  <HTML><HEAD></HEAD><FRAMESET rows=*,150><FRAME name=main "
                     "src=\"inner.html\"><FRAME name=online src=\"inner.html\"></FRAMESET>"
                     "</HTML>\r\n"));
}

void TestPageCapture::emptyBrowserLogsOnceAndLeavesTheText_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("hidden, never loaded") << false;
    QTest::newRow("shown, never loaded") << true;
}

void TestPageCapture::emptyBrowserLogsOnceAndLeavesTheText() {
    QFETCH(bool, shown);
    // Replaces the hidden browser made in init; the assignment destroys the old one.
    if (shown)
        m_browser = std::make_unique<WebEngineBrowser>(QWebEngineProfile::defaultProfile(),
                                                       WebEngineBrowser::Visibility::Shown);
    // Pre-filled so the test can see that a failed capture empties the buffer.
    m_buffer.setText(s("old text"));
    // Two failures in a row: each adds exactly one log line, so the count equals the call number.
    for (int call = 1; call <= 2; ++call) {
        bool called = true;
        QCOMPARE(capture(&called), s("untouched"));
        QVERIFY(!called);
        QCOMPARE(m_buffer.text(), QString());
        QCOMPARE(m_log->lines().size(), call);
        QVERIFY(m_log->lines().last().endsWith(s(" Ошибка - Главный парсер")));
    }
}

// An XML prolog makes the document XML, and the capture fails the same way as on an empty browser:
// no callback, one log line.
void TestPageCapture::xmlDocumentIsNoPage() {
    // Its root is even called HTML, but it is not an HTML document.
    QVERIFY(load(s("page.xml"), QByteArray("<?xml version=\"1.0\"?><HTML><BODY>x</BODY></HTML>")));
    bool called = true;
    QCOMPARE(capture(&called), s("untouched"));
    QVERIFY(!called);
    QCOMPARE(m_log->lines().size(), 1);
    QVERIFY(m_log->lines().last().endsWith(s(" Ошибка - Главный парсер")));
}

// The first capture's reader blocks on a semaphore, so the second finishes first and is delivered.
// Once released, the first result arrives late and must be discarded. A third capture afterwards
// is delivered normally.
void TestPageCapture::resultsComeInOrderAndOvertakenOnesAreDropped() {
    // Two workers at least, so a held-up reading cannot hold up the next one.
    QThreadPool::globalInstance()->setMaxThreadCount(
        qMax(2, QThreadPool::globalInstance()->maxThreadCount()));
    FakeBrowser fake;
    QStringList delivered;
    QSemaphore release;
    // Points the fake at a tiny parsed page with the given title, then starts CaptureAndReadPage
    // with a reader that returns the text length and a delivery callback that records the title.
    const auto capture = [&](const char* title, bool holdUp) {
        fake.document = ParseSerializedHtml(s("HTML"), s("<html><head><title>") + s(title) +
                                                           s("</title></head></html>"));
        CaptureAndReadPage(
            fake, m_buffer, *m_log,
            [&release, holdUp](const QString& text) {
                // Blocks this worker until release() below.
                if (holdUp)
                    release.acquire(); // the first page is a slow one
                return text.size();
            },
            [&delivered, title](const QString& text, qsizetype size) {
                // The size handed to delivery is what the reader returned for that same text.
                QCOMPARE(size, text.size());
                delivered << s(title);
            });
    };
    capture("first", true);
    capture("second", false);
    // The second page is delivered while the first reader is still blocked.
    QTRY_COMPARE_WITH_TIMEOUT(delivered, QStringList{s("second")}, 10000);
    QVERIFY(m_buffer.text().contains(s("<TITLE>second</TITLE>")));
    // The first one's result comes after the second's: it is dropped.
    release.release();
    // Gives the released first reading time to finish, so a wrong delivery would show in the next
    // check.
    QTest::qWait(300);
    QCOMPARE(delivered, QStringList{s("second")});
    QVERIFY(m_buffer.text().contains(s("<TITLE>second</TITLE>")));
    // Captures one after another each come in.
    capture("third", false);
    QTRY_COMPARE_WITH_TIMEOUT(delivered, (QStringList{s("second"), s("third")}), 10000);
    // Dropping an overtaken result is not logged as an error.
    QVERIFY(m_log->lines().isEmpty());
}

ORVIX_ENGINE_TEST_MAIN(TestPageCapture)
#include "tst_pagecapture.moc"
