/*
 * Checks how GameNavigation turns frame navigations and posts into requests on a fake browser.
 * Frame navigations keep their relative address and carry no body. Posts join the page to the
 * server base, which is the main server while the fake has no location and the current city host
 * once it has one.
 */
#include "fakebrowser.h"
#include "session/gamenavigation.h"

#include <QTest>

using namespace orvix;
using Request = FakeBrowser::Request;

class TestGameNavigation : public QObject {
    Q_OBJECT
private slots:
    void framesGetRelativeAddressesAsTheyAre();
    void postsGoToTheCurrentCityAsCodePageBytes();
};

void TestGameNavigation::framesGetRelativeAddressesAsTheyAre() {
    FakeBrowser webB;
    Hosts hosts;
    GameNavigation nav(webB, hosts);
    // A city location is set, yet the frame requests below still carry only the relative address.
    webB.location = QStringLiteral("http://krallcity.tarvo.test/main.pl");
    nav.NavigateInFrame(QStringLiteral("main"), QStringLiteral("city.pl?level100=42"));
    // The empty "n=" and the bare "&7" stay exactly as typed: nothing is escaped or resolved.
    nav.NavigateInFrame(QStringLiteral("online"), QStringLiteral("ch.pl?online=1&n=&7"));
    // The relative address goes to the frame untouched: no server base, no post body.
    QCOMPARE(webB.requests.size(), 2);
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("main"), QStringLiteral("city.pl?level100=42")},
        {QStringLiteral("online"), QStringLiteral("ch.pl?online=1&n=&7")}};
    for (int i = 0; i < 2; ++i) {
        const Request& r = webB.requests[i];
        QCOMPARE(r.kind, Request::Kind::NavigateInFrame);
        QCOMPARE(r.frame, expected[i].first);
        QCOMPARE(r.address, expected[i].second);
        QVERIFY(r.body.isEmpty());
    }
}

void TestGameNavigation::postsGoToTheCurrentCityAsCodePageBytes() {
    FakeBrowser webB;
    Hosts hosts;
    GameNavigation nav(webB, hosts);
    // With no location set, ServerBase is the main server, and the first post goes there.
    QCOMPARE(nav.ServerBase(), QStringLiteral("http://www.tarvo.test/"));
    nav.PostInFrame(QStringLiteral("main.pl"), QStringLiteral("main"),
                    QStringLiteral("top=Вернуться"));
    // Moving the location to a city host sends the next post to that host.
    webB.location = QStringLiteral("http://krallcity.tarvo.test/main.pl");
    nav.PostInFrame(QStringLiteral("city.pl"), QStringLiteral("main"),
                    QStringLiteral("setch=799&level1=5"));
    QCOMPARE(webB.requests.size(), 2);
    QCOMPARE(webB.requests[0].address, QStringLiteral("http://www.tarvo.test/main.pl"));
    // The body is compared as hex bytes, so the check is on the encoded bytes sent rather than on
    // a string.
    QCOMPARE(webB.requests[0].body.toHex(), QByteArray("746f703dc2e5f0edf3f2fcf1ff"));
    // The whole request is compared, field by field; the ASCII body arrives byte for byte as
    // given.
    QCOMPARE(webB.requests[1],
             (Request{Request::Kind::Post, QStringLiteral("http://krallcity.tarvo.test/city.pl"),
                      QStringLiteral("main"), 0, QByteArray("setch=799&level1=5")}));
}

QTEST_GUILESS_MAIN(TestGameNavigation)
#include "tst_gamenavigation.moc"
