/*
 * Exercises chat sending and the phrases panel. Each test builds a Phrases fixture: a fake main
 * browser placed in the city, a fake chat browser, GameNavigation and Chat on top of them, a
 * config fixture, and a PhrasesPanel inside a shown window. Tests drive the panel with synthetic
 * enter, leave, context-menu, mouse and key events. They check the addresses recorded by the chat
 * fake, the captions and colours shown, and the phrase lines written to config and the store.
 * trailingPluses measures the '+' suffix that keeps consecutive chat addresses distinct.
 */
#include "actions/phrasespanel.h"
#include "core/configlayout.h"
#include "fakebrowser.h"
#include "session/gamenavigation.h"

#include "accessiblename.h"
#include "configfixture.h"
#include "tempworkdir.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

using namespace orvix;

namespace {

// Chat addresses are expected to start with this base, the same one the main browser's location
// uses.
const QString kBase = QStringLiteral("http://krallcity.tarvo.test/");

// One program run's phrases panel over a fake chat browser, the main browser in a city.
struct Phrases {
    // Members are built in declaration order, so each one exists before a later member's
    // initializer uses it: nav needs webB and hosts, chat needs webChat and nav, and panel needs
    // chat, cfg and failures.
    FakeBrowser webB, webChat;
    Hosts hosts;
    GameNavigation nav{webB, hosts};
    Chat chat{webChat, nav};
    ConfigFixture cfg;
    QWidget window;
    QList<Status> failures;
    // Collects every status the panel reports so tests can assert that none came.
    PhrasesPanel panel{chat, cfg.config, cfg.store, [this](const Status& s) { failures << s; },
                       &window};

    Phrases() {
        webB.location = kBase + QStringLiteral("main.pl");
        // The window is shown so the panel and its children can become visible and receive events.
        window.resize(602, 500);
        window.show();
    }
    // Address of the last chat request, or an empty string when nothing was sent.
    QString lastChat() const {
        return webChat.requests.isEmpty() ? QString() : webChat.requests.last().address;
    }
    void hover(int n) {
        // Sent straight to the label with sendEvent, so no real pointer movement is needed.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(panel.phrase(n), &enter);
    }
    void leave(int n) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(panel.phrase(n), &leave);
    }
    void rightClick(int n) {
        const QPoint at(2, 2);
        // A mouse-reason context menu at local (2, 2), with the matching global position.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, panel.phrase(n)->mapToGlobal(at));
        QCoreApplication::sendEvent(panel.phrase(n), &menu);
    }
};

// Counts consecutive '+' at the end: "ab++" gives 2, an address without a trailing plus or an
// empty one gives 0.
int trailingPluses(const QString& address) {
    int n = 0;
    while (n < address.size() && address[address.size() - 1 - n] == u'+')
        ++n;
    return n;
}

} // namespace

class TestPhrases : public QObject {
    Q_OBJECT
private slots:
    void suffixRunsThroughA101MessageCycle();
    void phraseClickSendsItsLine_data();
    void phraseClickSendsItsLine();
    void colourNameSelectsThePhraseColour_data();
    void colourNameSelectsThePhraseColour();
    void editorWritesBackThePhraseItWasOpenedOn();
    void editorWithoutAPickedPhraseWritesNothing();
};

// Message k ends in k pluses up to 101, then the count starts over: 102 has 1, 202 has 101 and 203
// has 1 again.
void TestPhrases::suffixRunsThroughA101MessageCycle() {
    Phrases p;
    for (int k = 1; k <= 203; ++k)
        p.chat.SendChat(QStringLiteral("hi"));
    const auto& sent = p.webChat.requests;
    QCOMPARE(sent.size(), 203);
    const QList<QPair<int, int>> expected = {{1, 1},   {2, 2},     {100, 100}, {101, 101},
                                             {102, 1}, {202, 101}, {203, 1}};
    for (const auto& [k, pluses] : expected)
        QCOMPARE(trailingPluses(sent[k - 1].address), pluses);
    // No two consecutive addresses match, including across the wrap from 101 pluses back to 1.
    for (int k = 1; k < sent.size(); ++k)
        QVERIFY2(sent[k].address != sent[k - 1].address, qPrintable(QString::number(k)));
    QCOMPARE(p.chat.ChatCount(), 1); // the 202nd reset it
    // Every send is a top-level navigation with no target frame.
    for (const auto& r : sent)
        QVERIFY(r.kind == FakeBrowser::Request::Kind::Navigate && r.frame.isEmpty());
}

// Rows: 60 characters are cut to 50 in both caption and query; &, #, +, = and % are
// percent-escaped while spaces, Cyrillic and markup go into the query unchanged.
void TestPhrases::phraseClickSendsItsLine_data() {
    QTest::addColumn<int>("phrase");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text"); // as it stands after "text=", before the "+"
    const QString sixty = QStringLiteral("0123456789").repeated(6);
    QTest::newRow("cyrillic as typed")
        << 1 << QStringLiteral("Привет всем!") << QStringLiteral("Привет всем!")
        << QStringLiteral("Привет всем!");
    QTest::newRow("60 characters, 50 sent") << 10 << sixty << sixty.left(50) << sixty.left(50);
    QTest::newRow("structure characters escaped")
        << 4 << QStringLiteral("a&b#c+d=e 100%") << QStringLiteral("a&b#c+d=e 100%")
        << QStringLiteral("a%26b%23c%2Bd%3De 100%25");
    QTest::newRow("empty line") << 7 << QString() << QString() << QString();
    QTest::newRow("markup is text")
        << 2 << QStringLiteral("<b>Жирный</b>") << QStringLiteral("<b>Жирный</b>")
        << QStringLiteral("<b>Жирный</b>");
}

void TestPhrases::phraseClickSendsItsLine() {
    QFETCH(int, phrase);
    QFETCH(QString, line);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    TempWorkDir dir;
    Phrases p;
    // Set before Open so the panel reads both lines when it opens.
    p.cfg.config.setLine(layout::phraseLine(phrase), line);
    p.cfg.config.setLine(layout::kChatColorLine, QStringLiteral("Teal"));
    p.panel.Open();
    QVERIFY(p.panel.isVisible());
    QCOMPARE(p.panel.phrase(phrase)->text(), caption);
    // What the label puts on the screen, and what its tooltip shows on hover.
    QCOMPARE(ShownText(p.panel.phrase(phrase)), caption);
    p.hover(phrase);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2),
                    p.panel.phrase(phrase)->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(p.panel.phrase(phrase), &help);
    // An empty caption shows no tooltip, so the tooltip is checked only for non-empty ones.
    if (!caption.isEmpty()) {
        QTRY_VERIFY(QToolTip::isVisible());
        QLabel* tip = nullptr;
        // Finds the tooltip among top-level widgets by Qt's object name for its label.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible())
                tip = qobject_cast<QLabel*>(w);
        QVERIFY(tip);
        QCOMPARE(ShownText(tip), caption);
    }
    // Hidden so the tooltip does not linger into the click below.
    QToolTip::hideText();

    QTest::mouseClick(p.panel.phrase(phrase), Qt::LeftButton);
    QCOMPARE(p.webChat.requests.size(), 1);
    // The first message of a run carries a single '+', after the escaped text.
    QCOMPARE(p.lastChat(),
             kBase + QStringLiteral("ch.pl?color=Teal&sys=&om=&lid=&text=") + text + u'+');
    // Clicking a phrase hides the panel and sets its hidden flag.
    QVERIFY(!p.panel.isVisible());
    QVERIFY(p.panel.hiddenFlag());
    p.panel.Open();
    QVERIFY2(p.panel.isVisible(), "one click on the label shows the panel again");
}

// Each lines58 entry is loaded in turn. An exact-case known name sets the colour, while lower
// case, empty or unknown names either leave black or keep the earlier match. The sent colour is
// always the last raw line, percent-escaped.
void TestPhrases::colourNameSelectsThePhraseColour_data() {
    QTest::addColumn<QStringList>("lines58"); // one LoadPhrases for each
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("sentColour");
    QTest::newRow("Orange") << QStringList{QStringLiteral("Orange")} << QColor(255, 128, 64)
                            << QStringLiteral("Orange");
    QTest::newRow("lower case is no match")
        << QStringList{QStringLiteral("orange")} << QColor(Qt::black) << QStringLiteral("orange");
    QTest::newRow("empty") << QStringList{QString()} << QColor(Qt::black) << QString();
    QTest::newRow("unknown keeps an earlier match")
        << QStringList{QStringLiteral("Chocolate"), QStringLiteral("Pink")} << QColor(128, 64, 64)
        << QStringLiteral("Pink");
    QTest::newRow("query characters in the name")
        << QStringList{QStringLiteral("Navy&sys=1#")} << QColor(Qt::black)
        << QStringLiteral("Navy%26sys%3D1%23");
    QTest::newRow("last of the table")
        << QStringList{QStringLiteral("Black"), QStringLiteral("Fuchsia")} << QColor(255, 0, 255)
        << QStringLiteral("Fuchsia");
}

void TestPhrases::colourNameSelectsThePhraseColour() {
    QFETCH(QStringList, lines58);
    QFETCH(QColor, colour);
    QFETCH(QString, sentColour);
    Phrases p;
    // Captions start navy before any hover.
    const QColor navy(0, 0, 128);
    QCOMPARE(p.panel.phrase(2)->textColor(), navy);
    for (const QString& line : lines58) {
        p.cfg.config.setLine(layout::kChatColorLine, line);
        p.panel.LoadPhrases();
    }
    QCOMPARE(p.panel.phrase(2)->textColor(), navy); // loading leaves the captions' colours
    p.hover(2);
    // Hovering paints the caption in (128, 0, 255).
    QCOMPARE(p.panel.phrase(2)->textColor(), QColor(128, 0, 255));
    p.leave(2);
    // Leaving paints only the hovered phrase in the selected colour; phrase 3 keeps navy.
    QCOMPARE(p.panel.phrase(2)->textColor(), colour);
    QCOMPARE(p.panel.phrase(3)->textColor(), navy);
    // The query carries the raw colour line, escaped, whether or not it matched a colour.
    p.chat.SendChat(QStringLiteral("x"));
    QCOMPARE(p.lastChat(), kBase + QStringLiteral("ch.pl?color=") + sentColour +
                               QStringLiteral("&sys=&om=&lid=&text=x+"));
}

void TestPhrases::editorWritesBackThePhraseItWasOpenedOn() {
    TempWorkDir dir;
    Phrases p;
    // Sixty characters, ten more than a caption or a saved-by-button line keeps.
    const QString sixty = QStringLiteral("абвгдежзий").repeated(6);
    for (int n = 1; n <= 10; ++n)
        p.cfg.config.setLine(layout::phraseLine(n), QStringLiteral("phrase %1").arg(n));
    p.panel.Open();

    // Right-click phrase 3, wander over phrase 7, press "Готово": phrase 3 changes.
    p.hover(3);
    // Hovering copies the phrase's full line into the edit field.
    QCOMPARE(p.panel.EditFr()->text(), QStringLiteral("phrase 3"));
    // Right-click arms the editor on phrase 3 and shows PanFrRed.
    p.rightClick(3);
    QVERIFY(p.panel.PanFrRed()->isVisible());
    // While armed, hovering another phrase changes neither the target line nor the edit text.
    p.hover(7);
    QCOMPARE(p.panel.PhraseEditLine(), layout::phraseLine(3));
    QCOMPARE(p.panel.EditFr()->text(), QStringLiteral("phrase 3"));
    p.panel.EditFr()->setText(sixty);
    QCOMPARE(p.panel.EditFr()->toolTip(), sixty);
    // XPButton43 saves, cutting the line to 50 characters, and closes the editor.
    QTest::mouseClick(p.panel.XPButton43(), Qt::LeftButton);
    QVERIFY(!p.panel.PanFrRed()->isVisible());
    QCOMPARE(p.cfg.config.line(layout::phraseLine(3)), sixty.left(50));
    QCOMPARE(p.cfg.config.line(layout::phraseLine(7)), QStringLiteral("phrase 7"));
    QCOMPARE(p.panel.phrase(3)->text(), sixty.left(50));
    {
        // A fresh fixture reading the store shows the saved line reached the stored file, not only
        // memory.
        ConfigFixture reread;
        reread.store.LoadConfiguration();
        QCOMPARE(reread.config.line(layout::phraseLine(3)), sixty.left(50));
    }

    // Armed again: Enter on phrase 7 stores the whole text, and hovering shows it whole.
    p.hover(7);
    p.rightClick(7);
    QCOMPARE(p.panel.PhraseEditLine(), layout::phraseLine(7));
    p.panel.EditFr()->setText(sixty);
    // Return stores all 60 characters, while the caption still shows only 50.
    QTest::keyClick(p.panel.EditFr(), Qt::Key_Return);
    QVERIFY(!p.panel.PanFrRed()->isVisible());
    QCOMPARE(p.cfg.config.line(layout::phraseLine(7)), sixty);
    QCOMPARE(p.panel.phrase(7)->text(), sixty.left(50));
    p.hover(7);
    QCOMPARE(p.panel.EditFr()->text(), sixty);

    // "X" writes nothing and re-arms the pick.
    p.rightClick(7);
    p.panel.EditFr()->setText(QStringLiteral("thrown away"));
    // XPButton42 closes without writing, and the next hover loads phrase 1 again because the pick
    // is released.
    QTest::mouseClick(p.panel.XPButton42(), Qt::LeftButton);
    QVERIFY(!p.panel.PanFrRed()->isVisible());
    QCOMPARE(p.cfg.config.line(layout::phraseLine(7)), sixty);
    p.hover(1);
    QCOMPARE(p.panel.EditFr()->text(), QStringLiteral("phrase 1"));
    QVERIFY(p.failures.isEmpty());
}

// Right-click alone picks phrase 2, and keypad Enter writes only that line; the login line stays
// as it was.
void TestPhrases::editorWithoutAPickedPhraseWritesNothing() {
    TempWorkDir dir;
    Phrases p;
    p.cfg.config.setLine(layout::accountLoginLine(1), QStringLiteral("login"));
    p.cfg.config.setLine(layout::phraseLine(2), QStringLiteral("phrase 2"));
    // The keyboard's context-menu key reaches a phrase without the pointer entering it first.
    p.rightClick(2);
    QCOMPARE(p.panel.PhraseEditLine(), layout::phraseLine(2));
    p.panel.EditFr()->setText(QStringLiteral("new"));
    QTest::keyClick(p.panel.EditFr(), Qt::Key_Enter);
    QCOMPARE(p.cfg.config.line(layout::phraseLine(2)), QStringLiteral("new"));
    QCOMPARE(p.cfg.config.line(layout::accountLoginLine(1)), QStringLiteral("login"));
}

QTEST_MAIN(TestPhrases)
#include "tst_phrases.moc"
