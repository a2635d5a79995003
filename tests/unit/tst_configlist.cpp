/*
 * Checks the line list behind the configuration file and the layout that names its lines. One
 * data-driven test ties every named layout position to the fixed line number it must have. The
 * others build a ConfigList and drive it through setText, setLine, line, lineCount and text. They
 * show that a list starts as the full layout of empty lines and splits text on CR LF, lone LF or
 * lone CR. They also show that it writes text back with CR LF, pads short text, keeps lines past
 * the layout, caps reads and ignores writes outside its lines.
 */
#include "core/configlayout.h"
#include "core/configlist.h"

#include <QTest>

using namespace orvix;

// Qt Test runs each private slot as one test; a slot ending in _data supplies rows, and the slot
// of the same name without the suffix runs once for each row.
class TestConfigList : public QObject {
    Q_OBJECT
private slots:
    void layoutLinesAreTheStoredNumbers_data();
    void layoutLinesAreTheStoredNumbers();
    void startsWithTheWholeLayout();
    void splitsTextIntoLines_data();
    void splitsTextIntoLines();
    void readsAreCappedAndMissingLinesEmpty();
    void writesReplaceExistingLinesOnly();
    void keepsLinesBeyondTheLayout();
};

// The stored file's line numbers, written out: old files and other copies of the program rely
// on them, so a changed name in the layout must fail here.
void TestConfigList::layoutLinesAreTheStoredNumbers_data() {
    using namespace layout;
    QTest::addColumn<int>("named");
    QTest::addColumn<int>("stored");
    const struct {
        const char* row;
        int named, stored;
    } rows[] = {
        {"account 1 login", accountLoginLine(1), 0},
        {"account 1 password", accountPasswordLine(1), 1},
        {"account 2 login", accountLoginLine(2), 2},
        {"account 3 password", accountPasswordLine(3), 5},
        {"account 5 login", accountLoginLine(5), 8},
        {"account 5 password", accountPasswordLine(5), 9},
        {"accounts", kAccountSlots, 5},
        {"accounts first", kAccountsFirst, 0},
        {"accounts last", kAccountsLast, 9},
        {"unused 1 first", kUnused1First, 10},
        {"unused 1 last", kUnused1Last, 14},
        {"friend slot 1", friendLine(1), 15},
        {"friend slot 2", friendLine(2), 16},
        {"friend slot 4", friendLine(4), 18},
        {"friend slot 30", friendLine(30), 44},
        {"friend slots", kFriendSlots, 30},
        {"friends first", kFriendsFirst, 15},
        {"friends last", kFriendsLast, 44},
        {"unused 2 first", kUnused2First, 45},
        {"unused 2 last", kUnused2Last, 47},
        {"phrase 1", phraseLine(1), 48},
        {"phrase 2", phraseLine(2), 49},
        {"phrase 3", phraseLine(3), 50},
        {"phrase 7", phraseLine(7), 54},
        {"phrase 10", phraseLine(10), 57},
        {"phrases", kPhraseCount, 10},
        {"phrases first", kPhrasesFirst, 48},
        {"phrases last", kPhrasesLast, 57},
        {"chat colour", kChatColorLine, 58},
        {"unused 3 first", kUnused3First, 59},
        {"unused 3 last", kUnused3Last, 61},
        {"no saved login", kNoSaveLoginLine, 62},
        {"no W2", kNoW2Line, 63},
        {"online check", kCheckOnlineLine, 64},
        {"online minutes", kOnlineMinutesLine, 65},
        {"Esc for W2", kEscForW2Line, 66},
        {"analyser", kAnalyserLine, 67},
        {"layout lines", kLayoutLines, 68},
    };
    // The row text becomes the data tag, so a failure names the layout entry that moved.
    for (const auto& row : rows)
        QTest::newRow(row.row) << row.named << row.stored;
}

void TestConfigList::layoutLinesAreTheStoredNumbers() {
    QFETCH(int, named);
    QFETCH(int, stored);
    QCOMPARE(named, stored);
}

void TestConfigList::startsWithTheWholeLayout() {
    ConfigList list;
    // A fresh list already holds all 68 layout lines, each empty, so its text is 67 CR LF
    // separators: n lines joined need n−1.
    QCOMPARE(list.lineCount(), layout::kLayoutLines);
    QCOMPARE(list.text(), QString(QStringLiteral("\r\n")).repeated(layout::kLayoutLines - 1));
    // The analyser line, 67, exists from the start, so this write lands without any text loaded
    // first.
    list.setLine(layout::kAnalyserLine,
                 QStringLiteral("4")); // settings can be stored on a first run
    QCOMPARE(list.line(layout::kAnalyserLine), QStringLiteral("4"));
}

void TestConfigList::splitsTextIntoLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("firstLines");
    QTest::addColumn<QString>("normalised");

    // The three lines given and the rest of the layout.
    const QString pad = QString(QStringLiteral("\r\n")).repeated(layout::kLayoutLines - 3);
    // Each row gives the input, the first lines it must split into, and the text that must come
    // back, always with CR LF between lines.
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\nc") + pad << QStringList{"a", "b", "c"}
                          << QStringLiteral("a\r\nb\r\nc") + pad;
    QTest::newRow("lone lf") << QStringLiteral("a\nb\nc") + pad << QStringList{"a", "b", "c"}
                             << QStringLiteral("a\r\nb\r\nc") + pad;
    QTest::newRow("lone cr") << QStringLiteral("a\rb\rc") + pad << QStringList{"a", "b", "c"}
                             << QStringLiteral("a\r\nb\r\nc") + pad;
    // LF followed by CR is not the CR LF pair, so each is its own break and an empty line appears
    // between a and b.
    QTest::newRow("lf cr is two breaks")
        << QStringLiteral("a\n\rb") + pad << QStringList{"a", "", "b"}
        << QStringLiteral("a\r\n\r\nb") + pad;
    QTest::newRow("empty lines kept")
        << QStringLiteral("\r\n\r\nx") + pad << QStringList{"", "", "x"}
        << QStringLiteral("\r\n\r\nx") + pad;
    QTest::newRow("short text padded")
        << QStringLiteral("Вася\r\nпароль")
        << QStringList{QStringLiteral("Вася"), QStringLiteral("пароль"), ""}
        << QStringLiteral("Вася\r\nпароль") +
               QString(QStringLiteral("\r\n")).repeated(layout::kLayoutLines - 2);
    QTest::newRow("empty text")
        << QString() << QStringList{"", ""}
        << QString(QStringLiteral("\r\n")).repeated(layout::kLayoutLines - 1);
}

void TestConfigList::splitsTextIntoLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, firstLines);
    QFETCH(QString, normalised);
    ConfigList list;
    list.setText(text);
    for (int i = 0; i < firstLines.size(); ++i)
        QCOMPARE(list.line(i), firstLines[i]);
    QCOMPARE(list.text(), normalised);
}

void TestConfigList::readsAreCappedAndMissingLinesEmpty() {
    ConfigList list;
    const QString longLine(5000, QLatin1Char('x'));
    list.setLine(layout::phraseLine(1), longLine);
    // A read returns at most 4096 characters of a line, so the 5000 written here come back cut to
    // 4096.
    QCOMPARE(list.line(layout::phraseLine(1)).size(), 4096);
    QVERIFY(list.text().contains(longLine)); // the stored text keeps it whole
    // Index 68 is one past the last layout line; it, a far index and a negative one all read as
    // empty strings.
    QCOMPARE(list.line(layout::kLayoutLines), QString());
    QCOMPARE(list.line(200), QString());
    QCOMPARE(list.line(-1), QString());
}

void TestConfigList::writesReplaceExistingLinesOnly() {
    ConfigList list;
    const QString before = list.text();
    // Writes at a missing index are dropped: they neither add lines nor change the text.
    list.setLine(layout::kLayoutLines, QStringLiteral("lost"));
    list.setLine(200, QStringLiteral("lost"));
    list.setLine(-1, QStringLiteral("lost"));
    QCOMPARE(list.text(), before);
    QCOMPARE(list.lineCount(), layout::kLayoutLines);

    // A text ending with a separator has an empty last line that works like any other.
    list.setText(QString(QStringLiteral("\r\n")).repeated(70));
    // 70 separators make 71 lines, more than the layout, and setText keeps them all.
    QCOMPARE(list.lineCount(), 71);
    const int last = list.lineCount() - 1;
    list.setLine(last, QStringLiteral("last"));
    QCOMPARE(list.line(last), QStringLiteral("last"));
    // One past the last line is out of range here too, so the text still ends with the line
    // written above.
    list.setLine(last + 1, QStringLiteral("beyond"));
    QVERIFY(list.text().endsWith(QStringLiteral("\r\nlast")));

    // A break inside a written line must not shift the lines after it.
    list.setLine(layout::friendLine(1), QStringLiteral("Петя\r\nВася\nКоля"));
    QCOMPARE(list.lineCount(), 71);
    // Each break character becomes one space: the CR LF pair gives two spaces and the lone LF one,
    // so the count stays 71 and the next line stays empty.
    QCOMPARE(list.line(layout::friendLine(1)), QStringLiteral("Петя  Вася Коля"));
    QCOMPARE(list.line(layout::friendLine(2)), QString());
}

void TestConfigList::keepsLinesBeyondTheLayout() {
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString::number(i);
    ConfigList list;
    list.setText(lines.join(QStringLiteral("\r\n")));
    QCOMPARE(list.lineCount(), 100);
    QCOMPARE(list.line(list.lineCount() - 1), QStringLiteral("99"));
}

// Runs the tests without a GUI application; the moc include is needed because a Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestConfigList)
#include "tst_configlist.moc"
