/*
 * Tests the battle helpers: finding a log address and redirecting it to a chosen analyser, cutting
 * the battle link from a character's info page, building log link addresses, reading both teams
 * from a log page, captioning the teams from the player's side, and taking names from entries.
 * Several tests chain calls the way their results fit together: redirect() passes FindBattleLog's
 * result straight to AnalyserAddress, and the caption test uses team lists shaped like
 * ReadBattleTeams output. Data-driven rows pin exact cut positions and edge cases. A seeded fuzz
 * test then checks that the readers stay within simple size bounds on sliced real pages and random
 * marker soup.
 */
#include "core/battle.h"
#include "core/battlelog.h"
#include "core/requests.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvix;

namespace {

// Log prefixes of each game city and of the two analysers; the tests expect the default Hosts to
// produce exactly these, so changing the defaults changes many expected strings.
const QString kYsmer = u"http://ysmercity.tarvo.test/logs.pl?"_qs;
const QString kKrall = u"http://krallcity.tarvo.test/logs.pl?"_qs;
const QString kBruvik = u"http://bruvikcity.tarvo.test/logs.pl?"_qs;
const QString kMain = u"http://www.tarvo.test/logs.pl?"_qs;
const QString kVelnar = u"http://velnar.test/cgi-bin/analizator.pl?Log="_qs;
const QString kSh = u"http://sh-logs.test/logs/?tarvourl="_qs;

// A battle log page as the game serves it, in the captured form.
const QString kBattlePage =
    u"  <HTML><HEAD><TITLE>Лог боя</TITLE></HEAD>\r\n<BODY>Тип боя: хаотичный<BR>"
    u"<B>Ann</B> [7], <B>Bob Lee</B> [5]</font> против <B>Вася</B> [3], <B>Cat</B> [0]"
    u"</font><BR><font class=dsc>(Бой идёт) и ещё текст</font></BODY></HTML>\r\n"_qs;

// Chains the finder into the address builder; an empty result means the address is not redirected.
QString redirect(const QString& address, Analyser analyser, const Hosts& hosts = Hosts()) {
    return AnalyserAddress(FindBattleLog(address, hosts), analyser, hosts);
}

} // namespace

class TestBattle : public QObject {
    Q_OBJECT
private slots:
    void logAddressesGoToTheChosenAnalyser_data();
    void logAddressesGoToTheChosenAnalyser();
    void onlyTheHeadOfTheAddressIsSearched();
    void analyserAddressesAreNeverLogs_data();
    void analyserAddressesAreNeverLogs();
    void battleLinkIsCutFromTheInfoPage_data();
    void battleLinkIsCutFromTheInfoPage();
    void logLinkFollowsTheSetting();
    void teamsAreCutFromTheLogPage();
    void teamEntriesAtTheEdges_data();
    void teamEntriesAtTheEdges();
    void ownTeamIsFoundCaseInsensitively_data();
    void ownTeamIsFoundCaseInsensitively();
    void entryNames_data();
    void entryNames();
    void hostilePagesNeverBreakTheReaders();
};

void TestBattle::logAddressesGoToTheChosenAnalyser_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("analyser");
    QTest::addColumn<QString>("expected");
    // Five log forms, each crossed with all five analyser choices; the address without www is
    // expected to map to the www base.
    const struct {
        const char* name;
        QString address, base;
    } logs[] = {
        {"Ysmer", kYsmer + u"log=1234"_qs, kYsmer},
        {"Krall", kKrall + u"log=1234"_qs, kKrall},
        {"Bruvik", kBruvik + u"log=1234"_qs, kBruvik},
        {"main without www", u"http://tarvo.test/logs.pl?log=1234"_qs, kMain},
        {"main", kMain + u"log=1234"_qs, kMain},
    };
    for (const auto& log : logs) {
        // SH and Velnar embed the whole log base after their own prefix, Tarvo turns "log=" into
        // "analiz=" on the same base, and Plain and None give no redirect.
        const QString key = u"1234"_qs;
        QTest::addRow("%s, SH", log.name)
            << log.address << int(Analyser::SH) << kSh + log.base + u"log="_qs + key;
        QTest::addRow("%s, Velnar", log.name)
            << log.address << int(Analyser::Velnar)
            << kVelnar + log.base + u"log="_qs + key + u"&Score=on&Graph=on&GraphType=1"_qs;
        QTest::addRow("%s, Tarvo", log.name)
            << log.address << int(Analyser::Tarvo) << log.base + u"analiz="_qs + key;
        QTest::addRow("%s, none", log.name) << log.address << int(Analyser::Plain) << QString();
        QTest::addRow("%s, no button", log.name) << log.address << int(Analyser::None) << QString();
    }
    // Everything after "log=" is the key, so "77&p=2" moves intact into the analiz= address.
    QTest::newRow("further parameters travel in the key")
        << kKrall + u"log=77&p=2"_qs << int(Analyser::Tarvo) << kKrall + u"analiz=77&p=2"_qs;
    // A 120-character key comes back as its first 99 characters.
    const QString longKey = QString(120, u'7');
    QTest::newRow("key cut at 99") << kMain + u"log="_qs + longKey << int(Analyser::Tarvo)
                                   << kMain + u"analiz="_qs + longKey.left(99);
    // An address already on the game's analyser has no "log=", so it is left as it is.
    QTest::newRow("the game's own analyser stays")
        << kMain + u"analiz=1234"_qs << int(Analyser::Tarvo) << QString();
    QTest::newRow("no log") << u"http://www.tarvo.test/main.pl"_qs << int(Analyser::SH)
                            << QString();
    QTest::newRow("empty field") << QString() << int(Analyser::SH) << QString();
}

void TestBattle::logAddressesGoToTheChosenAnalyser() {
    QFETCH(QString, address);
    // The analyser is stored as an int in the data table and cast back here.
    QFETCH(int, analyser);
    QFETCH(QString, expected);
    QCOMPARE(redirect(address, Analyser(analyser)), expected);
}

void TestBattle::onlyTheHeadOfTheAddressIsSearched() {
    const QString prefix = kYsmer + u"log="_qs; // 40 characters with these hosts
    QCOMPARE(prefix.size(), 40);
    // Ending at character 57 counts; one more character in front and it doesn't.
    const QString inside = QString(17, u'x') + prefix + u"1"_qs;
    // With 17 leading characters the prefix ends at 57. The key then starts at index 40, which is
    // 23 characters into the prefix, so it reads "test/logs.pl?log=" followed by "1".
    const BattleLogAddress found = FindBattleLog(inside, Hosts());
    QCOMPARE(found.base, kYsmer);
    // The key is read at the prefix's length from the start, not where it was found.
    QCOMPARE(found.key, u"test/logs.pl?log=1"_qs);
    // 18 leading characters push the prefix end to 58, past the searched head, so nothing is
    // found.
    QVERIFY(!FindBattleLog(QString(18, u'x') + prefix + u"1"_qs, Hosts()).found());
}

void TestBattle::analyserAddressesAreNeverLogs_data() {
    QTest::addColumn<Hosts>("hosts");
    // The same round trip runs with both the default and the short host names.
    QTest::newRow("default hosts") << Hosts();
    // Short names would put the embedded log inside the 57-character head.
    Hosts shortNames;
    shortNames.ysmer = u"y.t"_qs;
    shortNames.velnar = u"v.t"_qs;
    shortNames.sh = u"s.t"_qs;
    shortNames.main = u"www.m.t"_qs;
    QTest::newRow("short hosts") << shortNames;
}

void TestBattle::analyserAddressesAreNeverLogs() {
    QFETCH(Hosts, hosts);
    // Feeds each analyser's address back through every analyser; a non-empty result would mean an
    // analyser page redirects again.
    const QString log = u"http://"_qs + hosts.ysmer + u"/logs.pl?log=5"_qs;
    for (Analyser a : {Analyser::SH, Analyser::Velnar, Analyser::Tarvo}) {
        const QString analysed = redirect(log, a, hosts);
        // Guards the inner check, which an empty first redirect would let pass trivially.
        QVERIFY(!analysed.isEmpty());
        for (Analyser again : {Analyser::SH, Analyser::Velnar, Analyser::Tarvo})
            QVERIFY2(redirect(analysed, again, hosts).isEmpty(), qPrintable(analysed));
    }
}

void TestBattle::battleLinkIsCutFromTheInfoPage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("inBattle");
    QTest::addColumn<QString>("ref");
    QTest::newRow("in battle")
        << u"<B>Вася</B> Персонаж сейчас в <A href=\"/logs.pl?log=77123\" target=_blank>поединке</A>"_qs
        << true << u"logs.pl?log=77123"_qs;
    QTest::newRow("not in battle")
        << u"Персонаж сейчас в <A href=\"/x\">городе</A>"_qs << false << QString();
    QTest::newRow("empty page") << QString() << false << QString();
    // Only ">поединке<" is present: that alone sets inBattle, but the text before it is too short
    // to hold a reference.
    QTest::newRow("only the second marker, too close") << u"abc>поединке<"_qs << true << QString();
    // With the markers adjacent, the reference between them is empty.
    QTest::newRow("markers touching") << u"Персонаж сейчас в <A>поединке<"_qs << true << QString();
    // Without the first marker its position counts as -1: the reference starts at 27.
    QTest::newRow("first marker missing")
        << QString(27, u'x') + u"REF"_qs + QString(15, u'y') + u">поединке<"_qs << true
        << u"REF"_qs;
}

void TestBattle::battleLinkIsCutFromTheInfoPage() {
    QFETCH(QString, page);
    QFETCH(bool, inBattle);
    QFETCH(QString, ref);
    const BattleLink link = ReadBattleLink(page);
    QCOMPARE(link.inBattle, inBattle);
    QCOMPARE(link.logRef, ref);
}

void TestBattle::logLinkFollowsTheSetting() {
    const QString base = u"http://krallcity.tarvo.test/"_qs;
    const QString ref = u"logs.pl?log=9"_qs;
    // Takes the page base and the relative reference as separate arguments and joins them per
    // analyser.
    const Hosts hosts;
    QCOMPARE(BattleLogLinkAddress(base, ref, Analyser::Velnar, hosts),
             kVelnar + base + ref + u"&Score=on&Graph=on&GraphType=1"_qs);
    QCOMPARE(BattleLogLinkAddress(base, ref, Analyser::SH, hosts), kSh + base + ref);
    // Plain gives the direct log address here, whereas the redirect rows give nothing for Plain.
    QCOMPARE(BattleLogLinkAddress(base, ref, Analyser::Plain, hosts), base + ref);
    // The game's own analyser: the log's base with "analiz=" and the key.
    QCOMPARE(BattleLogLinkAddress(base, ref, Analyser::Tarvo, hosts),
             base + u"logs.pl?analiz=9"_qs);
    // A base without www is written with www for the game's analyser.
    QCOMPARE(BattleLogLinkAddress(u"http://tarvo.test/"_qs, ref, Analyser::Tarvo, hosts),
             u"http://www.tarvo.test/logs.pl?analiz=9"_qs);
    // None gives no link at all.
    QCOMPARE(BattleLogLinkAddress(base, ref, Analyser::None, hosts), QString());
}

void TestBattle::teamsAreCutFromTheLogPage() {
    // The team after "против" comes back as list1 and the team before it as list2; each entry is
    // the name without tags plus its level in brackets.
    const auto teams = ReadBattleTeams(kBattlePage);
    QVERIFY(teams);
    QCOMPARE(teams->list1, (QStringList{u"Вася [3]"_qs, u"Cat [0]"_qs}));
    QCOMPARE(teams->list2, (QStringList{u"Ann [7]"_qs, u"Bob Lee [5]"_qs}));
    // This fragment lacks the "Тип боя" text that the accepted pages in these tests begin with,
    // and it yields no teams.
    QVERIFY(!ReadBattleTeams(u"<B>Ann</B> [7]</font><B>Bob</B> [1]"_qs));
}

void TestBattle::teamEntriesAtTheEdges_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("list1");
    QTest::addColumn<QStringList>("list2");
    // Text from "бросили вызов" on is dropped, so C [3] belongs to no team.
    QTest::newRow("challenge text cut with the rest")
        << u"Тип боя<B>A</B> [1]</font>xxx<B>B</B> [2] бросили вызов друг другу <B>C</B> [3]</HTML>"_qs
        << QStringList{u"B [2]"_qs} << QStringList{u"A [1]"_qs};
    // The 9 characters go from the first entry, whose "]" then stands before the next "<B>".
    QTest::newRow("no </font>: all is the second team, less 9 characters")
        << u"Тип боя <B>A</B> [1] <B>B</B> [2]"_qs << QStringList{QString(), u"B [2]"_qs}
        << QStringList();
    // The stray "]" closes an empty entry before B's entry, so list1 gets an empty first element.
    QTest::newRow("a ] before the <B> gives an empty entry")
        << u"Тип боя<B>A</B> [1]</font>xxx] <B>B</B> [2]"_qs << QStringList{QString(), u"B [2]"_qs}
        << QStringList{u"A [1]"_qs};
    // Status text from "<font class=dsc>" on is dropped together with what follows it.
    QTest::newRow("battle status cut with the rest")
        << u"Тип боя<B>A</B> [1]</font>xxx<B>B</B> [2]<font class=dsc>(Бой идёт) <B>C</B> [3]"
           "</font></BODY></HTML>"_qs
        << QStringList{u"B [2]"_qs} << QStringList{u"A [1]"_qs};
    // "</font>" and exactly three characters more leave the first team's end.
    QTest::newRow("second team starts ten characters after the cut")
        << u"Тип боя<B>A</B> [1]</font>xy]<B>B</B> [2]"_qs << QStringList{u"B [2]"_qs}
        << QStringList{u"A [1]"_qs};
    // A first team with no entries gives an empty list2, while the second team is still read.
    QTest::newRow("empty first team")
        << u"Тип боя<B></font>xxx<B>B</B> [2]"_qs << QStringList{u"B [2]"_qs} << QStringList();
    // Without any "]" no entry closes, so both lists are empty, but a result is still returned.
    QTest::newRow("no ] at all") << u"Тип боя<B>A</B> (1)</font>xxx<B>B</B> (2)"_qs << QStringList()
                                 << QStringList();
}

void TestBattle::teamEntriesAtTheEdges() {
    QFETCH(QString, page);
    QFETCH(QStringList, list1);
    QFETCH(QStringList, list2);
    const auto teams = ReadBattleTeams(page);
    QVERIFY(teams);
    QCOMPARE(teams->list1, list1);
    QCOMPARE(teams->list2, list2);
}

// box15 always describes list1 and box16 list2, with their sizes 2 and 3. The labels say allies or
// enemies depending on which side the player's name is found on, and give neutral team numbers
// otherwise.
void TestBattle::ownTeamIsFoundCaseInsensitively_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("box15");
    QTest::addColumn<QString>("box16");
    const QString allies1 = u"Союзники: - (2)"_qs, enemies1 = u"Противники: - (3)"_qs;
    QTest::newRow("in list1, other case") << u"вАСЯ"_qs << allies1 << enemies1;
    QTest::newRow("in list2") << u"Ann"_qs << u"Противники: - (2)"_qs << u"Союзники: - (3)"_qs;
    // Old [21] is matched but Elder [22] is not, so matching stops at level 21.
    QTest::newRow("level 21 is the last searched")
        << u"Old"_qs << u"Противники: - (2)"_qs << u"Союзники: - (3)"_qs;
    QTest::newRow("level 22 is not")
        << u"Elder"_qs << u"Команда 2: - (2)"_qs << u"Команда 1: - (3)"_qs;
    QTest::newRow("not in the battle")
        << u"Zed"_qs << u"Команда 2: - (2)"_qs << u"Команда 1: - (3)"_qs;
    // An empty name matches no entry and gives the neutral captions.
    QTest::newRow("no login yet") << QString() << u"Команда 2: - (2)"_qs << u"Команда 1: - (3)"_qs;
}

void TestBattle::ownTeamIsFoundCaseInsensitively() {
    QFETCH(QString, own);
    QFETCH(QString, box15);
    QFETCH(QString, box16);
    const QStringList list1{u"Вася [3]"_qs, u"Cat [0]"_qs};
    const QStringList list2{u"Ann [7]"_qs, u"Old [21]"_qs, u"Elder [22]"_qs};
    const TeamCaptions c = BattleTeamCaptions(list1, list2, own);
    QCOMPARE(c.box15, box15);
    QCOMPARE(c.box16, box16);
    // Empty lists still give a caption, with a count of 0.
    const TeamCaptions empty = BattleTeamCaptions({}, {}, own);
    QCOMPARE(empty.box15, u"Команда 2: - (0)"_qs);
}

// The name ends one character before the "[", which drops an expected blank. "Bob Lee [5]" has "["
// at 8 and yields its first 7 characters; "Bob[5]" has it at 3 and yields "Bo". With "[" at 0 or
// absent, the entry is kept whole.
void TestBattle::entryNames_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("name and level") << u"Bob Lee [5]"_qs << u"Bob Lee"_qs;
    QTest::newRow("no bracket") << u"Bob"_qs << u"Bob"_qs;
    QTest::newRow("bracket first") << u"[5]"_qs << u"[5]"_qs;
    QTest::newRow("no blank before the bracket") << u"Bob[5]"_qs << u"Bo"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestBattle::entryNames() {
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(BattleEntryName(entry), name);
}

void TestBattle::hostilePagesNeverBreakTheReaders() {
    // Fixed seed, so rounds repeat on every run.
    QRandomGenerator rng(20261211);
    const QString info =
        u"Персонаж сейчас в <A href=\"/logs.pl?log=77123\" target=_blank>поединке</A>"_qs;
    const QString pieces[] = {u"<B>"_qs,
                              u"]"_qs,
                              u"</font>"_qs,
                              u"Тип боя"_qs,
                              u"</HTML>"_qs,
                              u"dsc>(Бой"_qs,
                              u"бросили вызов друг другу"_qs,
                              u"</B>"_qs,
                              u"Персонаж сейчас в <A"_qs,
                              u">поединке<"_qs,
                              u"x"_qs};
    for (int round = 0; round < 3000; ++round) {
        QString page;
        // Every third round slices a real page at a random start and length, alternating between
        // the log page and the info page; mid clamps lengths that run past the end.
        if (round % 3 == 0) {
            const QString& real = round % 2 ? kBattlePage : info;
            const int from = int(rng.bounded(real.size() + 1));
            page = real.mid(from, rng.bounded(real.size() + 1));
        } else {
            // The other rounds glue up to 39 random pieces, so markers come in any order and
            // number.
            for (int k = int(rng.bounded(40)); k > 0; --k)
                page += pieces[rng.bounded(int(std::size(pieces)))];
        }
        const auto teams = ReadBattleTeams(page);
        if (teams) {
            // Every entry ends at its own "]".
            QVERIFY(teams->list1.size() + teams->list2.size() <= page.count(u']'));
        }
        const BattleLink link = ReadBattleLink(page);
        // The checks only bound sizes: the reference is cut from the page, and keys are cut at 99.
        QVERIFY(link.logRef.size() <= page.size());
        QVERIFY(FindBattleLog(page, Hosts()).key.size() <= 99);
    }
}

QTEST_APPLESS_MAIN(TestBattle)
#include "tst_battle.moc"
