/*
 * Tests BD1dll through Qt Test against the record rules. A character page is built in Windows-1251
 * from text pieces and records whose byte spans are remembered, and is used for per-key totals,
 * for every prefix and for random slices, where a slice must count exactly the records lying
 * wholly inside it. A table of small pages covers record forms, value parsing and int32 clamping;
 * other tests cover null and empty input and random garbage around one record. Every call goes
 * through readKey, which hands over an exact zero-terminated copy so that a read past the
 * terminator falls outside the allocation.
 */
#include "numira.h"

#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The seventeen keys the library knows; the null, slice and garbage tests loop over each of them.
const char* const kKeys[] = {"mani",      "mf_krit",   "mf_pro_krit", "mf_uv",    "mf_pro_uv",
                             "br_gol",    "br_korp",   "br_nog",      "um_knife", "um_axe",
                             "um_dubina", "um_asword", "pov_min",     "pov_max",  "art",
                             "si_min",    "si_max"};

// The page text as the client hands it over: Windows-1251 bytes.
QByteArray cp1251(const QString& s) {
    QByteArray out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Only the basic Cyrillic block and the two forms of Ё are mapped, U+0410 onward to 0xC0
        // onward, so U+0418 gives 0xC8; ASCII passes through and anything else becomes '?', which
        // is enough for the fixture's text.
        if (u >= 0x410 && u <= 0x44F)
            out += char(0xC0 + (u - 0x410));
        else if (u == 0x401 || u == 0x451)
            out += char(u == 0x401 ? 0xA8 : 0xB8);
        else
            out += char(u < 0x80 ? u : '?');
    }
    return out;
}

// A character page in the captured form, built from pieces so that a test
// knows where each record stands.
struct Fixture {
    QByteArray page;
    struct Span {
        qsizetype from, to; // [from, to) of one record
    };
    // One span per record() call, in page order; expectedWithin relies on them to know which
    // records a slice contains whole.
    std::vector<Span> records;

    void text(const QString& s) { page += cp1251(s); }
    // Records are appended as raw bytes, not through cp1251, and their half-open span is taken
    // before and after the append.
    void record(const char* r) {
        const qsizetype from = page.size();
        page += r;
        records.push_back({from, page.size()});
    }
};

Fixture characterPage() {
    Fixture f;
    f.text(u"  <HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; "
           u"charset=windows-1251\">\r\n<TITLE>Информация о Knight</TITLE>\r\n"
           u"<LINK rel=stylesheet href=\"i/main.css\"></HEAD>\r\n<BODY bgColor=#e2e0e0>"_qs);
    // This char record's sila=8 is what pov_min and pov_max add on top of the weapon's values.
    f.record("<!--numira:char sila=8 um_asword=5 mf_krit=12 mf_pro_krit=4-->");
    f.text(u"\r\n<TABLE><TBODY><TR><TD vAlign=top><B>Knight</B> [0]</TD></TR></TBODY>"
           u"</TABLE>\r\n<HR>\r\n<B>Надето:</B><BR>Шапка: <A href=\"/encicl/object/"
           u"helmet1.html\" target=_blank>Шлем новичка</A>"_qs);
    f.record("<!--numira:item mani=15 br_gol=2-->");
    f.text(u"<BR>Оружие: <A href=\"/encicl/object/sword1.html\" target=_blank>Меч</A>"_qs);
    f.record("<!--numira:item mani=40 pov_min=2 pov_max=5 um_asword=1 mf_krit=5-->");
    f.text(u"<BR>Броня: <A href=\"/encicl/object/armor1.html\" target=_blank>Куртка</A>"_qs);
    // A CR LF after the kind, a tab, a double space and a blank before '-->' each separate fields.
    f.record("<!--numira:item\r\nmani=25\tbr_korp=3  br_nog=1 -->");
    f.text(u"<BR>Кулон: <A href=\"/encicl/object/amulet1.html\" target=_blank>Амулет</A>"_qs);
    f.record("<!--numira:item mani=500 art=1 mf_krit=10 mf_uv=10 si_min=1 si_max=3-->");
    f.text(u"<BR>Кольцо: <IMG src=\"i/ring1.gif\">"_qs);
    // An empty item record for the ring shown by its own picture: it adds nothing to any key.
    f.record("<!--numira:item-->");
    // Look-alikes that must count for nothing, and a record whose bad fields
    // don't spoil its good ones.
    f.text(u"<BR>&lt;!--numira:item mani=1000--&gt; <!--numira:shop mani=777-->"
           u"<!-- numira:item mani=888--><!--шлем-->"_qs);
    // Of this record only um_knife=2, mf_pro_uv=-3 and um_dubina=07 count; the look-alikes just
    // above are added as text, not as records, so no span covers them and none of them may count.
    f.record("<!--numira:item mani=12z um_knife=2 um_axe=+4 mf_pro_uv=-3 um_dubina=07 "
             "colour=9 br_gol= =5-->");
    f.text(u"<BR>\r\n<HR></BODY></HTML>\r\n"_qs);
    return f;
}

// A zero-terminated copy exactly as long as it must be, so a read past its
// end is a read outside the string.
std::unique_ptr<char[]> exactCopy(const char* data, qsizetype size) {
    // Exactly size+1 bytes with the zero last, so the library must stop at the terminator to stay
    // inside the allocation.
    auto copy = std::make_unique<char[]>(std::size_t(size) + 1);
    std::copy(data, data + size, copy.get());
    copy[std::size_t(size)] = '\0';
    return copy;
}

int32_t readKey(const QByteArray& page, const char* key) {
    return BD1dll(exactCopy(page.constData(), page.size()).get(), key);
}

// What the records lying wholly inside [from, to) add up to, each record
// read on its own.
int32_t expectedWithin(const Fixture& f, qsizetype from, qsizetype to, const char* key) {
    int64_t sum = 0;
    bool any = false;
    for (const auto& r : f.records) {
        if (r.from < from || r.to > to)
            continue;
        // Each record is read alone through the library itself, so the expectation is the sum of
        // single-record readings and the test checks that slicing around records changes nothing.
        const int32_t v = readKey(f.page.mid(r.from, r.to - r.from), key);
        sum += v;
        any = any || v != 0;
    }
    // The int64 sum is narrowed without clamping, which is exact for the fixture's small values;
    // art is 1 when any record alone gives a nonzero result.
    return qstrcmp(key, "art") == 0 ? (any ? 1 : 0) : int32_t(sum);
}

} // namespace

class TestNumira : public QObject {
    Q_OBJECT
private slots:
    void keysOfACharacterPage_data();
    void keysOfACharacterPage();
    void recordForms_data();
    void recordForms();
    void nullAndEmptyGiveZero();
    void cutPagesCountOnlyCompleteRecords();
    void garbageAroundARecord();
};

void TestNumira::keysOfACharacterPage_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected");
    // Expected values are worked from the fixture: pov_min is the sword's 2 plus sila=8, um_axe
    // stays 0 because '+4' is no value, um_dubina is 7 from '07', and mf_pro_uv is the -3 from the
    // record with bad fields. The last five rows are keys the library does not know.
    const struct {
        const char* key;
        int expected;
    } rows[] = {
        {"mani", 15 + 40 + 25 + 500},
        {"mf_krit", 12 + 5 + 10},
        {"mf_pro_krit", 4},
        {"mf_uv", 10},
        {"mf_pro_uv", -3},
        {"br_gol", 2},
        {"br_korp", 3},
        {"br_nog", 1},
        {"um_knife", 2},
        {"um_axe", 0},
        {"um_dubina", 7},
        {"um_asword", 5 + 1},
        {"pov_min", 2 + 8},
        {"pov_max", 5 + 8},
        {"art", 1},
        {"si_min", 1},
        {"si_max", 3},
        {"sila", 0},
        {"MANI", 0},
        {"mani ", 0},
        {"", 0},
        {"numira", 0},
    };
    for (const auto& r : rows)
        QTest::addRow("%s", r.key) << QByteArray(r.key) << r.expected;
}

void TestNumira::keysOfACharacterPage() {
    QFETCH(QByteArray, key);
    QFETCH(int, expected);
    QCOMPARE(readKey(characterPage().page, key.constData()), expected);
}

void TestNumira::recordForms_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected");
    // For example, 'sum is exact before the clamp' gives INT32_MAX because 2147483647+1-1 is
    // summed in 64 bits first, where a clamp after the first record would give INT32_MAX-1; and 'a
    // dash glued to the value' ends at the first '-->' inside '--->', leaving the value '5-'.
    const struct {
        const char* name;
        const char* page;
        const char* key;
        int expected;
    } rows[] = {
        {"item record", "<!--numira:item mani=5-->", "mani", 5},
        {"char record", "<!--numira:char mani=5-->", "mani", 5},
        {"blanks of every kind", "<!--numira:item\tmani=5\r\n-->", "mani", 5},
        {"two records add", "<!--numira:item mani=1--><!--numira:char mani=2-->", "mani", 3},
        {"a name twice", "<!--numira:item mani=2 mani=3-->", "mani", 5},
        {"negative", "<!--numira:item mani=-5-->", "mani", -5},
        {"minus zero", "<!--numira:item mani=-0-->", "mani", 0},
        {"leading zeros", "<!--numira:item mani=007-->", "mani", 7},
        {"other kind", "<!--numira:items mani=5-->", "mani", 0},
        {"kind in capitals", "<!--numira:Item mani=5-->", "mani", 0},
        {"kind glued to a field", "<!--numira:itemmani=5-->", "mani", 0},
        {"blank inside the start", "<!-- numira:item mani=5-->", "mani", 0},
        {"marker in capitals", "<!--NUMIRA:item mani=5-->", "mani", 0},
        {"empty record", "<!--numira:-->", "mani", 0},
        {"no end", "<!--numira:item mani=5", "mani", 0},
        {"end half there", "<!--numira:item mani=5--", "mani", 0},
        {"complete, then cut", "<!--numira:item mani=5--><!--numira:item mani=7", "mani", 5},
        {"ends at the first end", "<!--numira:item mani=1--> mani=2-->", "mani", 1},
        {"a dash glued to the value", "<!--numira:item mani=5--->", "mani", 0},
        {"dashes as a word", "<!--numira:item mani=5 -- mani=6-->", "mani", 11},
        {"plus sign", "<!--numira:item mani=+5-->", "mani", 0},
        {"trailing letter", "<!--numira:item mani=5x-->", "mani", 0},
        {"bare minus", "<!--numira:item mani=-->", "mani", 0},
        {"empty value", "<!--numira:item mani= mani=4-->", "mani", 4},
        {"two signs", "<!--numira:item mani==5 mani=--5-->", "mani", 0},
        {"longer name", "<!--numira:item mani_x=5 xmani=5-->", "mani", 0},
        {"strength only in strike power", "<!--numira:char sila=5-->", "mani", 0},
        {"strength in the upper bound", "<!--numira:char sila=5-->", "pov_max", 5},
        {"weapon and strength", "<!--numira:item pov_min=2--><!--numira:char sila=3 sila=1-->",
         "pov_min", 6},
        {"strength is not a key", "<!--numira:char sila=5-->", "sila", 0},
        {"artefact", "<!--numira:item art=1-->", "art", 1},
        {"two artefacts", "<!--numira:item art=1--><!--numira:item art=1-->", "art", 1},
        {"art other than 1", "<!--numira:item art=2-->", "art", 1},
        {"negative art", "<!--numira:item art=-1-->", "art", 1},
        {"art 0", "<!--numira:item art=0 art=00-->", "art", 0},
        {"art not a number", "<!--numira:item art=yes-->", "art", 0},
        {"no art field", "<!--numira:item mani=5-->", "art", 0},
        {"int32 max", "<!--numira:item mani=2147483647-->", "mani", INT32_MAX},
        {"one past max", "<!--numira:item mani=2147483648-->", "mani", INT32_MAX},
        {"huge", "<!--numira:item mani=99999999999999999999999999999-->", "mani", INT32_MAX},
        {"int32 min", "<!--numira:item mani=-2147483648-->", "mani", INT32_MIN},
        {"huge negative", "<!--numira:item mani=-99999999999999999999-->", "mani", INT32_MIN},
        {"sum beyond max", "<!--numira:item mani=2147483647--><!--numira:item mani=1-->", "mani",
         INT32_MAX},
        {"sum is exact before the clamp",
         "<!--numira:item mani=2147483647 mani=1--><!--numira:item mani=-1-->", "mani", INT32_MAX},
        {"back inside the range",
         "<!--numira:item mani=2147483647 mani=2147483647 mani=-2147483647 mani=-1-->", "mani",
         INT32_MAX - 1},
        {"strength beyond min", "<!--numira:char sila=-2147483648 pov_min=-5-->", "pov_min",
         INT32_MIN},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QByteArray(r.page) << QByteArray(r.key) << r.expected;

    // Ten thousand one-unit records check that each record is counted once and the scan goes on to
    // the end.
    QByteArray many;
    for (int i = 0; i < 10000; ++i)
        many += "<!--numira:item mani=1-->";
    QTest::newRow("ten thousand records") << many << QByteArray("mani") << 10000;
    // Five records at INT32_MAX sum to about 1.07e10, inside the 2^62 bound, and the final clamp
    // brings that back to INT32_MAX.
    QByteArray tooMuch;
    for (int i = 0; i < 5; ++i)
        tooMuch += "<!--numira:item mani=2147483647-->";
    QTest::newRow("many at the limit") << tooMuch << QByteArray("mani") << INT32_MAX;
}

void TestNumira::recordForms() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, key);
    QFETCH(int, expected);
    QCOMPARE(readKey(page, key.constData()), expected);
}

void TestNumira::nullAndEmptyGiveZero() {
    const QByteArray page = characterPage().page;
    // A null key gives 0 even with a page full of records.
    QCOMPARE(BD1dll(page.constData(), nullptr), 0);
    QCOMPARE(BD1dll(nullptr, nullptr), 0);
    const QByteArray noRecords = cp1251(u"<HTML><BODY>Персонаж не найден<HR></BODY></HTML>"_qs);
    // For each key, a null page, an empty page (a lone terminator through readKey) and a page
    // without records all give 0.
    for (const char* key : kKeys) {
        QCOMPARE(BD1dll(nullptr, key), 0);
        QCOMPARE(readKey(QByteArray(), key), 0);
        QCOMPARE(readKey(noRecords, key), 0);
    }
}

void TestNumira::cutPagesCountOnlyCompleteRecords() {
    const Fixture f = characterPage();
    const qsizetype n = f.page.size();
    // Every prefix, then random stretches from anywhere.
    std::vector<std::pair<qsizetype, qsizetype>> cuts;
    // Every prefix, from empty to the whole page, puts a cut at each byte, including inside each
    // record's start and end markers.
    for (qsizetype to = 0; to <= n; ++to)
        cuts.emplace_back(0, to);
    // A fixed seed gives the same slices on every run, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        // bounded(n+1) yields 0 to n, and min/max order the pair, so a slice may be empty or reach
        // the page's end.
        const qsizetype a = rng.bounded(int(n + 1)), b = rng.bounded(int(n + 1));
        cuts.emplace_back(std::min(a, b), std::max(a, b));
    }
    for (const auto& [from, to] : cuts) {
        const QByteArray piece = f.page.mid(from, to - from);
        for (const char* key : kKeys) {
            const int32_t got = readKey(piece, key);
            const int32_t want = expectedWithin(f, from, to, key);
            // QFAIL with the slice bounds and key, since a bare comparison would not say which of
            // the thousands of slices failed.
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("bytes %1..%2, key %3: %4, expected %5")
                                     .arg(from)
                                     .arg(to)
                                     .arg(QLatin1StringView(key))
                                     .arg(got)
                                     .arg(want)));
        }
    }
}

// Random bytes, and soups of the record's own words, can't add to a record
// that stands between them, unless they hold a record start themselves.
void TestNumira::garbageAroundARecord() {
    const QByteArray record = "<!--numira:item mani=3 art=1 pov_min=2 sila=1-->";
    // A soup of the record's own tokens and pieces of its markers makes near-misses far likelier
    // than random bytes would.
    const QByteArray words[] = {"<!--", "<!-",  "numira", "numira:", ":",    "item",   "char",
                                " ",    "=",    "-->",    "--",      "-",    "9",      "mani",
                                "art",  "\r\n", "<",      ">",       "sila", "pov_min"};
    QRandomGenerator rng(7);
    const auto garbage = [&](bool soup) {
        QByteArray g;
        const int len = rng.bounded(soup ? 300 : 3000);
        for (int i = 0; i < len; ++i) {
            // Odd rounds use the soup, up to 299 words; even rounds use up to 2999 bytes from 1 to
            // 255, with no zero, since a zero would end the string before the record.
            if (soup)
                g += words[rng.bounded(int(std::size(words)))];
            else
                g += char(1 + rng.bounded(255));
        }
        return g;
    };
    int checked = 0;
    for (int round = 0; round < 600; ++round) {
        const bool soup = round % 2;
        const QByteArray before = garbage(soup), after = garbage(soup);
        const QByteArray page = before + record + after;
        for (const char* key : kKeys) {
            const int32_t got = readKey(page, key);
            // Whatever the garbage forms, art stays 0 or 1.
            if (qstrcmp(key, "art") == 0)
                QVERIFY(got == 0 || got == 1);
            // Garbage holding a record start may form records of its own, so only art's range is
            // checked then; without one, the marker cannot straddle the seam with the record,
            // because no proper prefix of it is also a suffix.
            if (before.contains("<!--numira:") || after.contains("<!--numira:"))
                continue;
            // From the one record: mani 3, art 1, pov_min its 2 plus sila=1, pov_max only the
            // sila, and 0 for every other key.
            const int32_t want = qstrcmp(key, "mani") == 0      ? 3
                                 : qstrcmp(key, "art") == 0     ? 1
                                 : qstrcmp(key, "pov_min") == 0 ? 3
                                 : qstrcmp(key, "pov_max") == 0 ? 1
                                                                : 0;
            QCOMPARE(got, want);
            ++checked;
        }
    }
    // Enough rounds stayed free of a record start to mean something.
    QVERIFY(checked > 17 * 300);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestNumira)
#include "tst_numira.moc"
