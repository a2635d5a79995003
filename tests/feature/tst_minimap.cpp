/*
 * Clicks each mini-map room button against a fake browser and checks the exact requests it sends.
 * `click` builds a fresh navigation rig for every call and renders each recorded request as one
 * text line, with its trailing cache-buster shown as "#". It also inserts "hide" at the point
 * where the map's hide callback fired. The data-driven slot then compares those lines with the
 * expected sequence for each button and starting location, and checks the captured cache-busters.
 */
#include "actions/minimap.h"
#include "fakebrowser.h"
#include "session/gamenavigation.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace orvix;
using Kind = FakeBrowser::Request::Kind;

namespace {

// Starting location for the main server; posts from here go to this same base.
const QString kMain = QStringLiteral("http://www.tarvo.test/");
// Starting location inside a city; rows using it expect posts to go to the city host's root, as in
// "Зал войнов 1 in Krall".
const QString kKrall = QStringLiteral("http://krallcity.tarvo.test/main.pl");

// One line per request, the cache-buster shown as "#", and "hide" where the map closed.
struct Run {
    // The rendered requests in send order, interleaved with "hide" markers.
    QStringList lines;
    // The raw cache-buster digits, in the order their requests were sent.
    QStringList busters;
};

// Each call owns its own browser and navigation, so no state leaks between data rows. An unknown
// button yields the single line "no such button", which fails against any expected list.
Run click(const QString& button, const QString& location) {
    FakeBrowser webB;
    webB.location = location;
    Hosts hosts;
    GameNavigation nav(webB, hosts);
    QList<int> hiddenAt;
    // Records how many requests existed when the map hid. A value of 2 places "hide" just before
    // the third line.
    MiniMap map(nav, [&] { hiddenAt << int(webB.requests.size()); });
    const MiniMap::Room* room = MiniMap::FindRoom(button);
    if (!room)
        return {{QStringLiteral("no such button")}, {}};
    map.Click(*room);

    // Matches only digits that end the text and directly follow "=" or "&". So "level1=123" yields
    // 123, while the "1" inside "level1" is never taken. It is static so it is compiled once for
    // all rows.
    static const QRegularExpression buster(QStringLiteral("(?<=[=&])(\\d+)$"));
    Run run;
    // Runs one step past the last request, so a hide that fired after every request is still
    // emitted, at the end.
    for (int i = 0; i <= webB.requests.size(); ++i) {
        for (int h : hiddenAt)
            if (h == i)
                run.lines << QStringLiteral("hide");
        if (i == webB.requests.size())
            break;
        const auto& r = webB.requests[i];
        // A post is judged by its body and a get by its address, since each one carries the
        // cache-buster there.
        QString text = r.kind == Kind::Post ? QString::fromLatin1(r.body) : r.address;
        if (const auto m = buster.match(text); m.hasMatch()) {
            run.busters << m.captured(1);
            // Replaces only the captured digits, keeping the preceding "=" or "&" in the line.
            text.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("#"));
        }
        if (r.kind == Kind::Post)
            run.lines << QStringLiteral("post %1 %2 %3").arg(r.address, r.frame, text);
        else
            run.lines << QStringLiteral("open %1 %2 flags=%3").arg(r.frame, text).arg(r.flags);
    }
    return run;
}

// The base is expected to end in "/", because it is joined to the page with no separator; the
// frame is always "main".
QString post(const QString& base, const QString& page, const QString& body) {
    return QStringLiteral("post %1%2 main %3").arg(base, page, body);
}
QString open(const QString& address) {
    return QStringLiteral("open main %1 flags=12").arg(address);
}
// The chat-frame refresh that most moves end with; its buster follows the final "&".
const QString chat = QStringLiteral("open online ch.pl?online=1&n=&# flags=12");
const QString hide = QStringLiteral("hide");

} // namespace

class TestMiniMap : public QObject {
    Q_OBJECT
private slots:
    void everyButtonSendsItsMoves_data();
    void everyButtonSendsItsMoves();
};

void TestMiniMap::everyButtonSendsItsMoves_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("expected");

    // A building move posts level1 first, then the target level, then refreshes chat and hides.
    // For example, building(5) posts level1 and then level5.
    const auto building = [](int level) {
        return QStringList{
            post(kMain, QStringLiteral("city.pl"), QStringLiteral("setch=799&level1=#")),
            post(kMain, QStringLiteral("city.pl"),
                 QStringLiteral("setch=799&level%1=#").arg(level)),
            chat, hide};
    };
    // A square move opens level100 first and only then the room's own level.
    const auto square = [](int level) {
        return QStringList{open(QStringLiteral("city.pl?level100=#")),
                           open(QStringLiteral("city.pl?level%1=#").arg(level)), chat, hide};
    };
    // The first beginners' room follows the level1 post with a main.pl page instead of a second
    // post.
    QTest::newRow("Новички 1") << "XPButton21" << kMain
                               << QStringList{post(kMain, QStringLiteral("city.pl"),
                                                   QStringLiteral("setch=799&level1=#")),
                                              open(QStringLiteral("main.pl?top=Вернуться")), chat,
                                              hide};
    QTest::newRow("Новички 2") << "XPButton22" << kMain << building(2);
    QTest::newRow("Новички 3") << "XPButton23" << kMain << building(3);
    QTest::newRow("Новички 4") << "XPButton24" << kMain << building(4);
    QTest::newRow("Зал войнов 1") << "XPButton6" << kMain << building(5);
    QTest::newRow("Зал войнов 2") << "XPButton7" << kMain << building(6);
    QTest::newRow("Зал войнов 3") << "XPButton8" << kMain << building(7);
    QTest::newRow("Рыцарский зал") << "XPButton9" << kMain << building(9);
    QTest::newRow("Торговый зал") << "XPButton10" << kMain << building(8);
    QTest::newRow("Башня рыц. маг.") << "XPButton12" << kMain << building(10);
    QTest::newRow("Зал войнов 1 in Krall")
        << "XPButton6" << kKrall
        << QStringList{post(QStringLiteral("http://krallcity.tarvo.test/"),
                            QStringLiteral("city.pl"), QStringLiteral("setch=799&level1=#")),
                       post(QStringLiteral("http://krallcity.tarvo.test/"),
                            QStringLiteral("city.pl"), QStringLiteral("setch=799&level5=#")),
                       chat, hide};
    // Here the map hides before the chat refresh, unlike the building and square rows.
    QTest::newRow("Секретка on the main server")
        << "XPButton11" << kMain
        << QStringList{open(QStringLiteral("city.pl?level100=#")),
                       open(QStringLiteral("city.pl?level50=#")), hide, chat};
    QTest::newRow("Секретка in a city")
        << "XPButton11" << kKrall
        << QStringList{post(QStringLiteral("http://krallcity.tarvo.test/"),
                            QStringLiteral("city.pl"), QStringLiteral("setch=799&level1=#")),
                       post(QStringLiteral("http://krallcity.tarvo.test/"),
                            QStringLiteral("city.pl"), QStringLiteral("setch=799&level50=#")),
                       hide, chat};
    QTest::newRow("Магазин") << "XPButton14" << kMain << square(102);
    QTest::newRow("Рем. мастерская") << "XPButton15" << kMain << square(101);
    QTest::newRow("Комок") << "XPButton16" << kMain << square(105);
    QTest::newRow("КаZино") << "XPButton17" << kMain << square(104);
    QTest::newRow("Почта") << "XPButton18" << kMain << square(106);
    QTest::newRow("Вокзал") << "XPButton20" << kMain << square(103);
    // An empty list also rules out a "hide" line, so the map must stay open.
    QTest::newRow("ЗАГС does nothing") << "XPButton19" << kMain << QStringList{};
    // No "hide" line is expected: the square leaves the map open.
    QTest::newRow("Центральная пл. stays open")
        << "XPButton13" << kMain << QStringList{open(QStringLiteral("city.pl?level100=#")), chat};
    QTest::newRow("Страшилкин str. stays open")
        << "XPButton39" << kMain
        << QStringList{
               post(kMain, QStringLiteral("main.pl"), QStringLiteral("setch=190&level100=#")),
               open(QStringLiteral("city.pl?level100=#")),
               open(QStringLiteral("city.pl?level107=#")), chat};
    QTest::newRow("Башня смерти") << "XPButton40" << kMain
                                  << QStringList{open(QStringLiteral("city.pl?level107=#")),
                                                 open(QStringLiteral("city.pl?level109=#")), chat,
                                                 hide};
    QTest::newRow("Банк ends on the square")
        << "XPButton38" << kMain
        << QStringList{open(QStringLiteral("city.pl?level107=#")),
                       open(QStringLiteral("city.pl?level100=#")), chat, hide};
}

void TestMiniMap::everyButtonSendsItsMoves() {
    QFETCH(QString, button);
    QFETCH(QString, location);
    QFETCH(QStringList, expected);
    const Run run = click(button, location);
    QCOMPARE(run.lines, expected);
    // Every request that carries a cache-buster draws its own.
    QCOMPARE(QSet<QString>(run.busters.begin(), run.busters.end()).size(), run.busters.size());
    // Each buster must parse below this fixed bound.
    for (const QString& cb : run.busters)
        QVERIFY(cb.toULongLong() < 1333927250ULL);
}

QTEST_GUILESS_MAIN(TestMiniMap)
#include "tst_minimap.moc"
