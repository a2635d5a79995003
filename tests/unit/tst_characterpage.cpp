/*
 * Tests the character page helpers: building the bonus summary from a page's ring images plus
 * values asked of a lookup function, reading the title for the character's name, rewriting
 * relative references with a summary inserted, placing a photo column, and finding a photo key.
 * stub() supplies the lookup from a hash and gives 0 for other keys, so each summary row controls
 * every value. The fuzz test runs the chain in order: read the page, build a summary, rewrite with
 * it, then insert the photo column. It checks only bounds and the absence of relative references.
 */
#include "core/characterpage.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

using namespace orvix;

namespace {

using Values = QHash<QString, int>;

// Stands in for the makers' library: the table's values, 0 for every other key.
BonusLibrary stub(const Values& values) {
    // Captures the table by value so that the returned function outlives its argument;
    // QHash::value returns 0 for keys the row leaves out.
    return [values](const char* key) { return values.value(QString::fromLatin1(key)); };
}

const QString kBase = u"http://www.tarvo.test/"_qs;

} // namespace

class TestCharacterPage : public QObject {
    Q_OBJECT
private slots:
    void summaryLines_data();
    void summaryLines();
    void summaryAsksEveryKeyInOrder();
    void titleGivesTheName_data();
    void titleGivesTheName();
    void rewriteMakesThePageAbsolute();
    void photoKeyFollowsTheFirstOccurrence_data();
    void photoKeyFollowsTheFirstOccurrence();
    void photoColumnReplacesWhatLiesBetween_data();
    void photoColumnReplacesWhatLiesBetween();
    void hostilePagesNeverBreakTheRewrite();
};

void TestCharacterPage::summaryLines_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("summary");
    // The sum is mani plus ring prices, 1200 + 30 = 1230, and art 1 appends the artefact note.
    // Blow power adds si to pov, 5 + 2 = 7 and 9 + 3 = 12, and ring1 brings the 5 % and 10 %
    // lines.
    QTest::newRow("artefact ring, blows and criticals")
        << Values{{u"mani"_qs, 1200}, {u"art"_qs, 1},    {u"pov_min"_qs, 5}, {u"si_min"_qs, 2},
                  {u"pov_max"_qs, 9}, {u"si_max"_qs, 3}, {u"mf_krit"_qs, 25}}
        << u"<IMG src=\"i/ring1.gif\">"_qs
        << u"<HR size=\"1\">Одет на сумму: 1230 + артефакты!<br>Сила удара: 7-12<br>Мф. "
           "критического удара: 25 %<br>Мф. против критического удара: 5 %<br>Мф. увертывания: "
           "10 %"_qs;
    // With every value 0 only the blow power line remains, because zero lines are left out.
    QTest::newRow("nothing at all")
        << Values{} << QString() << u"<HR size=\"1\">Сила удара: 0-0"_qs;
    // Each ring image counts per occurrence: two ring2 give 2 × 52 = 104, armour 6/6/6 and 30 % on
    // each modifier.
    QTest::newRow("two ring2")
        << Values{} << u"i/ring2.gif i/ring2.gif"_qs
        << u"<HR size=\"1\">Одет на сумму: 104<br>Сила удара: 0-0<br>Броня: 6/6/6<br>Мф. "
           "критического удара: 30 %<br>Мф. против критического удара: 30 %<br>Мф. увертывания: "
           "30 %<br>Мф. против увертывания: 30 %"_qs;
    QTest::newRow("art 2 says nothing")
        << Values{{u"mani"_qs, 10}, {u"art"_qs, 2}} << QString()
        << u"<HR size=\"1\">Одет на сумму: 10<br>Сила удара: 0-0"_qs;
    // art 1 adds nothing when there is no cost line to append it to.
    QTest::newRow("art 1 without a price has no cost line")
        << Values{{u"art"_qs, 1}} << QString() << u"<HR size=\"1\">Сила удара: 0-0"_qs;
    // Armour prints br_gol/br_korp/br_nog, so br_nog 4 shows as 0/0/4. Skill lines come as swords,
    // knives, clubs, axes, which is not the order the keys are asked in. Negative values still
    // print.
    QTest::newRow("armour, skills in their order, negatives")
        << Values{{u"br_nog"_qs, 4},    {u"um_axe"_qs, 1},    {u"um_asword"_qs, 2},
                  {u"um_knife"_qs, 3},  {u"um_dubina"_qs, 4}, {u"pov_min"_qs, -3},
                  {u"mf_pro_uv"_qs, -5}}
        << QString()
        << u"<HR size=\"1\">Сила удара: -3-0<br>Броня: 0/0/4<br>Мф. против увертывания: -5 %"
           "<br>Мастерство владения мечами: + 2<br>Мастерство владения ножами, кастетами: + 3"
           "<br>Мастерство владения дубинами, булавами: + 4<br>Мастерство владения топорами, "
           "секирами: + 1"_qs;
    // One row per ring of the ring table, each ring alone on the page.
    const QString head = u"<HR size=\"1\">Одет на сумму: "_qs;
    const QString power = u"<br>Сила удара: 0-0"_qs;
    const struct {
        const char* image;
        QString rest; // after the price
    } rings[] = {
        {"i/ring5.gif", u"71"_qs + power},
        {"i/ring2.gif", u"52"_qs + power +
                            u"<br>Броня: 3/3/3<br>Мф. критического удара: 15 %<br>Мф. против "
                            "критического удара: 15 %<br>Мф. увертывания: 15 %<br>Мф. против "
                            "увертывания: 15 %"_qs},
        {"i/ring4.gif", u"18"_qs + power},
        {"i/ring6.gif", u"18"_qs + power},
        {"i/ring3.gif", u"20"_qs + power},
        {"i/ring1.gif",
         u"30"_qs + power + u"<br>Мф. против критического удара: 5 %<br>Мф. увертывания: 10 %"_qs},
        {"i/ring7.gif", u"32"_qs + power +
                            u"<br>Броня: 3/3/3<br>Мф. критического удара: 5 %<br>Мф. против "
                            "критического удара: 5 %<br>Мф. увертывания: 5 %<br>Мф. против "
                            "увертывания: 5 %"_qs},
        {"i/aring8.gif", u"150"_qs + power},
        {"i/ringysmer.gif",
         u"110"_qs + power +
             u"<br>Мф. против критического удара: 40 %<br>Мф. увертывания: 40 %"_qs},
    };
    for (const auto& ring : rings)
        QTest::addRow("ring %s", ring.image)
            << Values{} << u"<IMG src=\""_qs + QLatin1StringView(ring.image) + u"\">"_qs
            << head + ring.rest;
    // ring5, ring4, ring6, ring3, aring8, ringysmer and ring7 sum to 71+18+18+20+150+110+32 = 419;
    // ringysmer's 40 % adds to ring7's 5 % for 45 %.
    QTest::newRow("every ring once")
        << Values{}
        << u"i/ring5.gif i/ring4.gif i/ring6.gif i/ring3.gif i/aring8.gif "
           "i/ringysmer.gif i/ring7.gif"_qs
        << u"<HR size=\"1\">Одет на сумму: 419<br>Сила удара: 0-0<br>Броня: 3/3/3<br>Мф. "
           "критического удара: 5 %<br>Мф. против критического удара: 45 %<br>Мф. увертывания: "
           "45 %<br>Мф. против увертывания: 5 %"_qs;
}

void TestCharacterPage::summaryLines() {
    QFETCH(Values, values);
    QFETCH(QString, page);
    QFETCH(QString, summary);
    QCOMPARE(BuildBonusSummary(page, stub(values)), summary);
}

void TestCharacterPage::summaryAsksEveryKeyInOrder() {
    QStringList asked;
    // Records every key asked: an empty page still asks all 17 keys, each once, in this order.
    BuildBonusSummary(QString(), [&](const char* key) {
        asked << QString::fromLatin1(key);
        return 0;
    });
    QCOMPARE(asked,
             (QStringList{u"mani"_qs, u"mf_krit"_qs, u"mf_pro_krit"_qs, u"mf_uv"_qs,
                          u"mf_pro_uv"_qs, u"br_gol"_qs, u"br_korp"_qs, u"br_nog"_qs,
                          u"um_knife"_qs, u"um_axe"_qs, u"um_dubina"_qs, u"um_asword"_qs,
                          u"pov_min"_qs, u"pov_max"_qs, u"art"_qs, u"si_min"_qs, u"si_max"_qs}));
}

void TestCharacterPage::titleGivesTheName_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("characterPage");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enhanced");
    // The name is the text between "Информация о " and "</TITLE>"; enhanced means the page already
    // carries a "Сила удара:" line.
    QTest::newRow("character page") << u"<HTML><HEAD><TITLE>Информация о Ёжик в тумане</TITLE>"_qs
                                    << true << u"Ёжик в тумане"_qs << false;
    QTest::newRow("already enhanced")
        << u"<TITLE>Информация о Ann</TITLE>..Сила удара: 1-2"_qs << true << u"Ann"_qs << true;
    // A title of another kind is no character page, and enhanced stays false even with the marker
    // present.
    QTest::newRow("another page") << u"<TITLE>Форум</TITLE>Сила удара:"_qs << false << QString()
                                  << false;
    // Without "</TITLE>" the page is still recognised, but the name is empty.
    QTest::newRow("no end of title") << u"<TITLE>Информация о Ann"_qs << true << QString() << false;
    QTest::newRow("empty name") << u"<TITLE>Информация о </TITLE>"_qs << true << QString() << false;
    // Tags are matched case-sensitively, so lower-case title tags do not count.
    QTest::newRow("lower case title is not the game's")
        << u"<title>Информация о Ann</title>"_qs << false << QString() << false;
}

void TestCharacterPage::titleGivesTheName() {
    QFETCH(QString, html);
    QFETCH(bool, characterPage);
    QFETCH(QString, name);
    QFETCH(bool, enhanced);
    const CharacterPageInfo info = ReadCharacterPage(html);
    QCOMPARE(info.characterPage, characterPage);
    QCOMPARE(info.name, name);
    QCOMPARE(info.enhanced, enhanced);
}

void TestCharacterPage::rewriteMakesThePageAbsolute() {
    const QString page =
        u"  <HTML><HEAD><TITLE>Информация о Ann</TITLE>\r\n"
        "<LINK href=\"i/main.css\" rel=stylesheet><LINK href=\"i/main.css\" rel=stylesheet>\r\n"
        "</HEAD>\r\n<BODY><A href=\"/forum/\">f</A><A href=\"inf.pl?login=x\">i</A>"
        "<A href=\"http://elsewhere.test/\">o</A><IMG src=\"/i/a.gif\"><IMG src=\"i/b.gif\">"
        "<IMG src=\"x/c.gif\"><IMG src=\"http://elsewhere.test/d.gif\">\r\n<HR>"
        "<P>card</P><BR>\r\n<HR>end<BR>\r\n<HR>tail</BODY></HTML>\r\n"_qs;
    // The summary goes in front of the first "<HR>", and the first "<BR>\r\n<HR>" is removed.
    // References starting with "/" or "i/" get the base, but only the first main.css link changes.
    // Other relative or absolute references are untouched.
    const QString rewritten = RewriteCharacterPage(page, u"[S]"_qs, kBase);
    QCOMPARE(
        rewritten,
        u"  <HTML><HEAD><TITLE>Информация о Ann</TITLE>\r\n"
        "<LINK href=\"http://www.tarvo.test/i/main.css\" rel=stylesheet>"
        "<LINK href=\"i/main.css\" rel=stylesheet>\r\n"
        "</HEAD>\r\n<BODY><A href=\"http://www.tarvo.test/forum/\">f</A>"
        "<A href=\"inf.pl?login=x\">i</A><A href=\"http://elsewhere.test/\">o</A>"
        "<IMG src=\"http://www.tarvo.test/i/a.gif\"><IMG src=\"http://www.tarvo.test/i/b.gif\">"
        "<IMG src=\"x/c.gif\"><IMG src=\"http://elsewhere.test/d.gif\">\r\n[S]<HR>"
        "<P>card</P>end<BR>\r\n<HR>tail</BODY></HTML>\r\n"_qs);
    // No "<HR>": no summary.
    QCOMPARE(RewriteCharacterPage(u"<P>x</P>"_qs, u"[S]"_qs, kBase), u"<P>x</P>"_qs);
    // A base that holds a marker itself is put in once per occurrence, not for ever.
    QCOMPARE(RewriteCharacterPage(u"<A href=\"/a\">"_qs, {}, u"href=\"/"_qs),
             u"<A href=\"href=\"/a\">"_qs);
}

void TestCharacterPage::photoKeyFollowsTheFirstOccurrence_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // The key is whatever follows ";" on the line of the first match, wherever in that line the
    // match falls.
    QTest::newRow("own entry") << u"Вася"_qs << u"k0003"_qs;
    // Ann is first found inside "JoAnn", so that line's key k0001 wins over Ann's own line.
    QTest::newRow("inside a longer name first") << u"Ann"_qs << u"k0001"_qs;
    QTest::newRow("absent") << u"Zed"_qs << QString();
    QTest::newRow("empty name") << QString() << QString();
    // The last line has no newline, so the key runs to the end of the text.
    QTest::newRow("at the very end") << u"Last"_qs << u"k4"_qs;
}

void TestCharacterPage::photoKeyFollowsTheFirstOccurrence() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    const QString list = u"JoAnn;k0001\nAnn;k0002\nВася;k0003\nLast;k4"_qs;
    QCOMPARE(PhotoKey(list, name), key);
}

void TestCharacterPage::photoColumnReplacesWhatLiesBetween_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // The column replaces everything between the first "</TBODY></TABLE>" and the helmet mark,
    // keeping both marks.
    const QString column = u"</TD><TD vAlign=top>[P]</TD><TD vAlign=top width=62><TABLE "
                           "cellSpacing=0 cellPadding=0 width=\"100%\" border=0><TBODY><TR>"_qs;
    QTest::newRow("between the marks")
        << u"<TABLE><TBODY><TR><TD>a</TD></TR></TBODY></TABLE>old<TD><!--шлем-->rest"_qs
        << u"<TABLE><TBODY><TR><TD>a</TD></TR></TBODY></TABLE>"_qs + column + u"<!--шлем-->rest"_qs;
    QTest::newRow("marks touching")
        << u"</TBODY></TABLE><!--шлем-->"_qs << u"</TBODY></TABLE>"_qs + column + u"<!--шлем-->"_qs;
    QTest::newRow("no helmet mark") << u"</TBODY></TABLE>x"_qs << u"</TBODY></TABLE>x"_qs;
    QTest::newRow("no table end") << u"x<!--шлем-->"_qs << u"x<!--шлем-->"_qs;
    // The first helmet mark lies before the table end, so nothing is replaced even though a later
    // mark follows it.
    QTest::newRow("wrong order") << u"<!--шлем--></TBODY></TABLE><!--шлем-->"_qs
                                 << u"<!--шлем--></TBODY></TABLE><!--шлем-->"_qs;
}

void TestCharacterPage::photoColumnReplacesWhatLiesBetween() {
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QCOMPARE(InsertPhotoColumn(page, u"[P]"_qs), expected);
}

void TestCharacterPage::hostilePagesNeverBreakTheRewrite() {
    // Fixed seed; each round glues up to 59 random pieces.
    QRandomGenerator rng(1211);
    const QString pieces[] = {u"<HR>"_qs,
                              u"href=\"/"_qs,
                              u"src=\"/"_qs,
                              u"src=\"i"_qs,
                              u"href=\"i/main.css\""_qs,
                              u"<BR>\r\n<HR>"_qs,
                              u"</TBODY></TABLE>"_qs,
                              u"<!--шлем-->"_qs,
                              u"<TITLE>Информация о"_qs,
                              u"</TITLE>"_qs,
                              u"i/ring2.gif"_qs,
                              u"x"_qs};
    for (int round = 0; round < 2000; ++round) {
        QString page;
        for (int k = int(rng.bounded(60)); k > 0; --k)
            page += pieces[rng.bounded(int(std::size(pieces)))];
        const CharacterPageInfo info = ReadCharacterPage(page);
        QVERIFY(info.name.size() <= page.size());
        // Even the empty stub yields the blow power line for any page.
        const QString summary = BuildBonusSummary(page, stub({}));
        QVERIFY(summary.contains(u"Сила удара:"_qs));
        const QString rewritten = RewriteCharacterPage(page, summary, kBase);
        // Every relative reference was made absolute.
        QVERIFY(!rewritten.contains(u"src=\"/"_qs));
        QVERIFY(!rewritten.contains(u"href=\"/"_qs));
        // The photo column only ever adds its own text.
        const QString withPhoto = InsertPhotoColumn(rewritten, u"[P]"_qs);
        QVERIFY(withPhoto == rewritten || withPhoto.contains(u"[P]"_qs));
        // PhotoKey runs on the raw page with whatever name was read, and the check holds its
        // result to five characters.
        QVERIFY(PhotoKey(page, info.name).size() <= 5);
    }
}

QTEST_APPLESS_MAIN(TestCharacterPage)
#include "tst_characterpage.moc"
