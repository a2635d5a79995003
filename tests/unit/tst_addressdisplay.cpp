#include "core/addressdisplay.h"
#include "core/wire.h"

#include <QTest>

using namespace orvix;
using namespace Qt::StringLiterals;

// W2's address field: Windows-1251 escapes of the query read as letters, typed addresses get a
// scheme, and what is shown goes out as the same bytes again.
class TestAddressDisplay : public QObject {
    Q_OBJECT
private slots:
    void display_data();
    void display();
    void typed_data();
    void typed();
};

void TestAddressDisplay::display_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("wire"); // when not the address itself
    QTest::newRow("character") << u"http://www.tarvo.test/inf.pl?login=%C2%E0%F1%FF"_s
                               << u"http://www.tarvo.test/inf.pl?login=Вася"_s << QString();
    QTest::newRow("lower-case hex")
        << u"http://h/inf.pl?login=%c2%e0"_s << u"http://h/inf.pl?login=Ва"_s << QString();
    QTest::newRow("ascii escapes stay")
        << u"http://h/a?x=%26%3D%20%C0"_s << u"http://h/a?x=%26%3D А"_s << QString();
    QTest::newRow("path stays") << u"http://h/%C0/a?b=%C0"_s << u"http://h/%C0/a?b=А"_s
                                << QString();
    QTest::newRow("no letter for 0x98")
        << u"http://h/a?b=%98"_s << u"http://h/a?b=%98"_s << QString();
    QTest::newRow("fragment stays")
        << u"http://h/a?b=%C0#%C0"_s << u"http://h/a?b=А#%C0"_s << QString();
    // A "%" that starts no escape is a percent sign, and goes out as one.
    QTest::newRow("cut escape") << u"http://h/a?b=%C"_s << u"http://h/a?b=%C"_s
                                << u"http://h/a?b=%25C"_s;
    QTest::newRow("not hex") << u"http://h/a?b=%G0"_s << u"http://h/a?b=%G0"_s
                             << u"http://h/a?b=%25G0"_s;
    QTest::newRow("no query") << u"http://h/%C0"_s << u"http://h/%C0"_s << QString();
    QTest::newRow("log address") << u"http://www.tarvo.test/logs.pl?log=1234.5"_s
                                 << u"http://www.tarvo.test/logs.pl?log=1234.5"_s << QString();
}

void TestAddressDisplay::display() {
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(QString, wire);
    QCOMPARE(DisplayAddress(address), shown);
    // Loaded again from the field, the address carries the bytes it came with (hex digits may
    // change case).
    const QString sent = wire.isEmpty() ? address : wire;
    QCOMPARE(WireAddress(DisplayAddress(address)).toUpper(), sent.toLatin1().toUpper());
}

void TestAddressDisplay::typed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("no scheme") << u"www.tarvo.test/inf.pl?login=Вася"_s
                               << u"http://www.tarvo.test/inf.pl?login=Вася"_s;
    QTest::newRow("host and port") << u"localhost:8080/a"_s << u"http://localhost:8080/a"_s;
    QTest::newRow("http") << u"http://a.test/"_s << u"http://a.test/"_s;
    QTest::newRow("https, blanks") << u"  https://a.test/ "_s << u"https://a.test/"_s;
    QTest::newRow("about") << u"about:blank"_s << u"about:blank"_s;
    QTest::newRow("file") << u"file:///tmp/a.htm"_s << u"file:///tmp/a.htm"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestAddressDisplay::typed() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(TypedAddress(text), address);
}

QTEST_APPLESS_MAIN(TestAddressDisplay)
#include "tst_addressdisplay.moc"
