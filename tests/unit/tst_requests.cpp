/*
 * Checks that the request builders produce exactly the bytes the program sends: each address goes
 * through WireAddress and is compared with a hand-written QByteArray, and each post body goes
 * through cp1251::encode. Addresses built from a host constant or from Hosts are absolute; the
 * others are relative to the page in the frame. A default-constructed Hosts gives the outside
 * hosts for most rows. The last test applies a host file and checks that the same builders then
 * use the new names.
 */
#include "core/cp1251.h"
#include "core/requests.h"
#include "core/wire.h"

#include <QTest>

using namespace orvix;

namespace {

// Host bases that the builders put in front of their paths; the trailing slash belongs to the
// base, so paths are appended without one.
const QString kMain = u"http://www.tarvo.test/"_qs;
const QString kYsmer = u"http://ysmercity.tarvo.test/"_qs;
const QString kMakers = u"http://www.orvix.test/"_qs;

} // namespace

Q_DECLARE_METATYPE(orvix::PagePost)

class TestRequests : public QObject {
    Q_OBJECT
private slots:
    void addressesGoOutByteForByte_data();
    void addressesGoOutByteForByte();
    void postsGoOutAsRawBytes_data();
    void postsGoOutAsRawBytes();
    void outsidePagesFollowTheHostNames();
};

// Each row: the address a builder makes and the bytes that leave the program for it, written
// out by hand (Windows-1251, bytes above 0x7F and blanks in percent form).
void TestRequests::addressesGoOutByteForByte_data() {
    // Each row pairs the QString a builder returns with the bytes WireAddress must make of it.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("wire");

    // Character pages: the name is the only part a person or a page supplies.
    QTest::newRow("info, Cyrillic name")
        << InfoAddress(kMain, u"Вася"_qs)
        << QByteArray("http://www.tarvo.test/inf.pl?login=%C2%E0%F1%FF");
    // Ё and ё have their own single Windows-1251 bytes, apart from the other letters; the blank
    // becomes %20, not +.
    QTest::newRow("info, Ё and ё")
        << InfoAddress(kMain, u"Ёжик ёж"_qs)
        << QByteArray("http://www.tarvo.test/inf.pl?login=%A8%E6%E8%EA%20%B8%E6");
    // Latin letters pass unchanged; only the blank is escaped.
    QTest::newRow("info, city server, blank")
        << InfoAddress(kYsmer, u"Bob Lee"_qs)
        << QByteArray("http://ysmercity.tarvo.test/inf.pl?login=Bob%20Lee");
    // & and = are escaped inside the value, so the name stays within the login field and adds no
    // second field.
    QTest::newRow("info, & can't add a field")
        << InfoAddress(kMain, u"A&psw=1"_qs)
        << QByteArray("http://www.tarvo.test/inf.pl?login=A%26psw%3D1");
    QTest::newRow("info, a lone %") << InfoAddress(kMain, u"100%"_qs)
                                    << QByteArray("http://www.tarvo.test/inf.pl?login=100%25");
    // A % is always escaped, even when hex digits follow that would read as an escape.
    QTest::newRow("info, % before hex digits stays a percent sign")
        << InfoAddress(kMain, u"%41"_qs) << QByteArray("http://www.tarvo.test/inf.pl?login=%2541");
    // # and + are escaped so they neither end the query nor read as a blank.
    QTest::newRow("info, # and +") << InfoAddress(kMain, u"a#b+c"_qs)
                                   << QByteArray("http://www.tarvo.test/inf.pl?login=a%23b%2Bc");
    // An empty name leaves login= with nothing after it.
    QTest::newRow("info, empty name")
        << InfoAddress(kMain, QString()) << QByteArray("http://www.tarvo.test/inf.pl?login=");

    // Chat: colour and text are escaped alike; the run of "+" is the program's own.
    QTest::newRow("chat, Cyrillic text")
        << ChatAddress(kMain, u"Orange"_qs, u"Привет всем, ё!"_qs, u"+"_qs)
        << QByteArray("http://www.tarvo.test/ch.pl?color=Orange&sys=&om=&lid=&text="
                      "%CF%F0%E8%E2%E5%F2%20%E2%F1%E5%EC,%20%B8!+");
    // Every query character in the text is escaped, while the +++ run after it goes out as literal
    // plus signs. The comma and ! in the row above stay as they are.
    QTest::newRow("chat, query characters in the text")
        << ChatAddress(kYsmer, u"Black"_qs, u"a&b#c+d=e%f g"_qs, u"+++"_qs)
        << QByteArray("http://ysmercity.tarvo.test/ch.pl?color=Black&sys=&om=&lid=&text="
                      "a%26b%23c%2Bd%3De%25f%20g+++");
    // The colour gets the same escaping, so it cannot add a sys field; an empty run adds nothing
    // after text=x.
    QTest::newRow("chat, query characters in the colour")
        << ChatAddress(kMain, u"Red&sys=1#"_qs, u"x"_qs, QString())
        << QByteArray("http://www.tarvo.test/ch.pl?color=Red%26sys%3D1%23&sys=&om=&lid=&text=x");
    // With both empty, the fixed sys, om and lid fields still appear, empty.
    QTest::newRow("chat, empty colour and text")
        << ChatAddress(kMain, QString(), QString(), u"+"_qs)
        << QByteArray("http://www.tarvo.test/ch.pl?color=&sys=&om=&lid=&text=+");
    // Refresh addresses are relative, and the value is appended after & as a bare key with no =.
    QTest::newRow("chat refresh") << ChatRefreshAddress(u"1333927249"_qs)
                                  << QByteArray("ch.pl?online=1&n=&1333927249");

    // Moving about, relative to the page in the frame.
    QTest::newRow("city level") << CityLevelAddress(100, u"42"_qs)
                                << QByteArray("city.pl?level100=42");
    // The fixed word after top= goes out as percent-encoded Windows-1251 bytes.
    QTest::newRow("return") << ReturnAddress()
                            << QByteArray("main.pl?top=%C2%E5%F0%ED%F3%F2%FC%F1%FF");
    QTest::newRow("battle") << BattleAddress() << QByteArray("battle.pl");

    // Equipment.
    QTest::newRow("take off a slot")
        << TakeOffAddress(u"9"_qs, u"0"_qs) << QByteArray("main.pl?setdown=w9&0");
    QTest::newRow("take off all") << TakeOffAllAddress() << QByteArray("main.pl?setdown=all");
    // The backpack address is absolute on the given host, with the cache value after &.
    QTest::newRow("backpack") << BackpackAddress(kYsmer, u"123"_qs)
                              << QByteArray("http://ysmercity.tarvo.test/main.pl?edit=1&123");
    // Only the second and third parts of the item reach the address; the first part, the name, is
    // not sent.
    QTest::newRow("put-on address")
        << PutOnAddress({u"Шлем"_qs, u"helmet2"_qs, u"1005"_qs}, u"777"_qs)
        << QByteArray("main.pl?set=helmet2&n=1005&tmp=777");
    // PutOnRequest puts the host in front and appends its own value after another &, so the
    // address carries both tmp=777 and 888.
    QTest::newRow("put-on request, two cache-busters")
        << PutOnRequest(kMain, PutOnAddress({u"Шлем"_qs, u"helmet2"_qs, u"1005"_qs}, u"777"_qs),
                        u"888"_qs)
        << QByteArray("http://www.tarvo.test/main.pl?set=helmet2&n=1005&tmp=777&888");

    // Battle logs and their analysers.
    QTest::newRow("battle log page") << BattleLogPageAddress(kYsmer, u"logs.pl?log=77"_qs)
                                     << QByteArray("http://ysmercity.tarvo.test/logs.pl?log=77");
    // The log's absolute address is built from the host and the relative path and placed unescaped
    // inside the analyser's query, followed by fixed Score and Graph fields.
    QTest::newRow("log link, Velnar")
        << BattleLogLinkAddress(kMain, u"logs.pl?log=77"_qs, Analyser::Velnar, Hosts())
        << QByteArray("http://velnar.test/cgi-bin/analizator.pl?Log=http://www.tarvo.test/"
                      "logs.pl?log=77&Score=on&Graph=on&GraphType=1");
    // SH takes the same log address after tarvourl= with no extra fields.
    QTest::newRow("log link, SH")
        << BattleLogLinkAddress(kMain, u"logs.pl?log=77"_qs, Analyser::SH, Hosts())
        << QByteArray("http://sh-logs.test/logs/?tarvourl=http://www.tarvo.test/logs.pl?log=77");
    // The game's own analyser keeps the prefix from the pair and appends analiz= and the number.
    QTest::newRow("analyser, the game's own")
        << AnalyserAddress({u"http://krallcity.tarvo.test/logs.pl?"_qs, u"5"_qs}, Analyser::Tarvo,
                           Hosts())
        << QByteArray("http://krallcity.tarvo.test/logs.pl?analiz=5");
    // The four heads are joined with blanks to check them in one row; each blank comes out as %20,
    // so a blank is escaped anywhere in an address.
    QTest::newRow("analyser heads")
        << VelnarAnalyserHead(Hosts()) + u' ' + ShAnalyserHead(Hosts()) + u' ' +
               LogsQueryHead(u"a.test"_qs) + u' ' + LogsKeyHead(u"a.test"_qs)
        << QByteArray("http://velnar.test/cgi-bin/analizator.pl?Log=%20"
                      "http://sh-logs.test/logs/?tarvourl=%20http://a.test/logs.pl?%20"
                      "http://a.test/logs.pl?log=");

    // The makers' site.
    QTest::newRow("friends online, Latin, blank and Cyrillic")
        << FriendsOnlineAddress(kMakers, {u"Ann"_qs, QString(), u"Bob Lee"_qs, u"Вася"_qs},
                                u"4711"_qs)
        << QByteArray("http://www.orvix.test/cgi-bin/orvix/login.pl?login1=qvk&text="
                      "Ann%0D%0ABob+Lee%0D%0A%C2%E0%F1%FF%0D%0A&4711");
    // Names are joined with a CRLF (%0D%0A) after each one, and empty names are skipped. In the
    // row above a blank became +, while here & and % are escaped as elsewhere.
    QTest::newRow("friends online, & and % in names")
        << FriendsOnlineAddress(kMakers, {u"a&b"_qs, u"50%"_qs}, u"1"_qs)
        << QByteArray("http://www.orvix.test/cgi-bin/orvix/login.pl?login1=qvk&text="
                      "a%26b%0D%0A50%25%0D%0A&1");
    // With no non-empty name the text field stays empty, and the cache value still follows.
    QTest::newRow("friends online, nobody")
        << FriendsOnlineAddress(kMakers, {QString(), QString()}, u"9"_qs)
        << QByteArray("http://www.orvix.test/cgi-bin/orvix/login.pl?login1=qvk&text=&9");
    QTest::newRow("photo list") << PhotoListAddress(kMakers)
                                << QByteArray("http://www.orvix.test/orvix/foto/all2.htm");
    // The photo key becomes a page name under orvix/foto with .htm appended.
    QTest::newRow("photo") << PhotoAddress(kMakers, u"ab12c"_qs)
                           << QByteArray("http://www.orvix.test/orvix/foto/ab12c.htm");

    // The information menu.
    const Hosts h;
    // Pages of the information menu with the address each must give under default host names.
    const struct {
        const char* row;
        InfoPage page;
        const char* wire;
    } info[] = {
        {"forum Halden", InfoPage::ForumHalden, "http://www.tarvo.test/forum/"},
        {"forum Ysmer", InfoPage::ForumYsmer, "http://ysmercity.tarvo.test/forum/"},
        {"forum Krall", InfoPage::ForumKrall, "http://krallcity.tarvo.test/forum/"},
        {"forum Bruvik", InfoPage::ForumBruvik, "http://bruvikcity.tarvo.test/forum/"},
        {"forum Orvix", InfoPage::ForumOrvix,
         "http://forum.gamehub.test/forumdisplay.php?&forumid=7"},
        {"shop Halden", InfoPage::ShopHalden,
         "http://www.orvix.test/tarvo/shops/haldenc-knifes.shtml"},
        {"shop Ysmer", InfoPage::ShopYsmer, "http://www.orvix.test/tarvo/shops/yc-knifes.shtml"},
        {"shop Krall", InfoPage::ShopKrall,
         "http://www.orvix.test/tarvo/shops/krallc-knifes.shtml"},
        {"shop Bruvik", InfoPage::ShopBruvik,
         "http://www.orvix.test/tarvo/shops/bruvikc-knifes.shtml"},
        {"news Pellum", InfoPage::NewsPellum, "http://www.orvix.test/tarvo/news/"},
        {"encyclopedia", InfoPage::Encyclopedia, "http://www.orvix.test/tarvo/enc/"},
        {"experience table", InfoPage::ExperienceTable, "http://sh-logs.test/table/"},
    };
    // Each table entry becomes its own data row, named by its first field.
    for (const auto& row : info)
        QTest::newRow(row.row) << InfoPageAddress(row.page, h) << QByteArray(row.wire);
}

// WireAddress turns the address into the bytes that go out; the comparison is byte for byte.
void TestRequests::addressesGoOutByteForByte() {
    QFETCH(QString, address);
    QFETCH(QByteArray, wire);
    QCOMPARE(WireAddress(address), wire);
}

// Post bodies leave as their raw Windows-1251 bytes, nothing percent-encoded by the way.
void TestRequests::postsGoOutAsRawBytes_data() {
    // Each row gives the post's page and body as built and the bytes each must become.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("wirePage");
    QTest::addColumn<QByteArray>("wireBody");

    // row adds one data row; post unpacks a PagePost's page and body into one.
    const auto row = [](const char* name, const QString& page, const QString& body,
                        const QByteArray& wirePage, const QByteArray& wireBody) {
        QTest::newRow(name) << page << body << wirePage << wireBody;
    };
    const auto post = [&](const char* name, const PagePost& p, const QByteArray& wirePage,
                          const QByteArray& wireBody) {
        row(name, p.page, p.body, wirePage, wireBody);
    };
    // The body carries raw Windows-1251 bytes, and the login appears twice, in login and
    // lastlogin; enter holds a fixed word.
    row("login, Cyrillic", LoginAddress(kMain), LoginBody(u"Вася"_qs, u"секрет"_qs),
        "http://www.tarvo.test/enter.pl",
        "login=\xC2\xE0\xF1\xFF&psw=\xF1\xE5\xEA\xF0\xE5\xF2&enter=\xC7\xE0\xE9\xF2\xE8"
        "&lastlogin=\xC2\xE0\xF1\xFF");
    // In a post body a blank stays a raw blank, while &, %, =, # and + are percent-escaped so they
    // cannot split or change a field.
    row("login, query characters and a blank", LoginAddress(kMain),
        LoginBody(u"a b&c"_qs, u"p%=#+"_qs), "http://www.tarvo.test/enter.pl",
        "login=a b%26c&psw=p%25%3D%23%2B&enter=\xC7\xE0\xE9\xF2\xE8&lastlogin=a b%26c");
    // Empty login and password leave their values empty but keep every field name.
    row("login, empty", LoginAddress(kMain), LoginBody(QString(), QString()),
        "http://www.tarvo.test/enter.pl", "login=&psw=&enter=\xC7\xE0\xE9\xF2\xE8&lastlogin=");
    // Posts go to a relative page; the number picks the levelN field name and the value follows
    // it.
    post("city level", CityLevelPost(5, u"1234"_qs), "city.pl", "setch=799&level5=1234");
    post("return", ReturnPost(), "main.pl", "top=\xC2\xE5\xF0\xED\xF3\xF2\xFC\xF1\xFF");
    post("square", SquarePost(u"0"_qs), "main.pl", "setch=190&level100=0");
    post("battle", BattlePost(u"1333927249"_qs), "battle.pl", "battle=1333927249");
}

// The page goes through WireAddress like any address, but the body only through cp1251::encode, so
// any escapes in it come from the builder.
void TestRequests::postsGoOutAsRawBytes() {
    QFETCH(QString, page);
    QFETCH(QString, body);
    QFETCH(QByteArray, wirePage);
    QFETCH(QByteArray, wireBody);
    QCOMPARE(WireAddress(page), wirePage);
    QCOMPARE(cp1251::encode(body), wireBody);
}

// The fixed pages are looked up when asked, so a host named in the user's file is followed.
void TestRequests::outsidePagesFollowTheHostNames() {
    Hosts h;
    // Each line names one host key and its new host; apply must return an empty result for these
    // lines.
    QVERIFY(h.apply(u"makers=shop.example\nsh=stats.example\nforum=talk.example\nkrall=k.example\n"
                    u"velnar=v.example"_qs)
                .isEmpty());
    // Shop pages follow the makers host.
    QCOMPARE(WireAddress(InfoPageAddress(InfoPage::ShopYsmer, h)),
             QByteArray("http://shop.example/tarvo/shops/yc-knifes.shtml"));
    QCOMPARE(WireAddress(InfoPageAddress(InfoPage::ExperienceTable, h)),
             QByteArray("http://stats.example/table/"));
    QCOMPARE(WireAddress(InfoPageAddress(InfoPage::ForumOrvix, h)),
             QByteArray("http://talk.example/forumdisplay.php?&forumid=7"));
    // The Krall forum follows krall, so each city's forum host is looked up on its own.
    QCOMPARE(WireAddress(InfoPageAddress(InfoPage::ForumKrall, h)),
             QByteArray("http://k.example/forum/"));
    // The Velnar analyser follows velnar, while the log inside still uses the main host passed in.
    QCOMPARE(WireAddress(BattleLogLinkAddress(kMain, u"logs.pl?log=1"_qs, Analyser::Velnar, h)),
             QByteArray("http://v.example/cgi-bin/analizator.pl?Log=http://www.tarvo.test/"
                        "logs.pl?log=1&Score=on&Graph=on&GraphType=1"));
}

// Runs the test class with a core application and no GUI.
QTEST_GUILESS_MAIN(TestRequests)
#include "tst_requests.moc"
