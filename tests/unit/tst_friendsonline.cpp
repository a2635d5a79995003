/*
 * Tests three helpers: one builds the address that asks which friends are online, one reads the
 * engine's answer back into slots, and one builds the prefix of a private message. named() builds
 * a list of kFriendSlots names that are all empty except the 1-based slots given. That list is the
 * shape both FriendsOnlineAddress and OnlineSlots take, and the shape OnlineSlots returns.
 */
#include "core/onlinecheck.h"
#include "core/requests.h"

#include <QTest>

using namespace orvix;

namespace {

const QString kMakers = QStringLiteral("http://www.orvix.test/");

// Slots count from one, so slot 30 goes to index 29.
QStringList named(std::initializer_list<std::pair<int, QString>> filled) {
    QStringList names(kFriendSlots);
    for (const auto& [slot, name] : filled)
        names[slot - 1] = name;
    return names;
}

} // namespace

class TestFriendsOnline : public QObject {
    Q_OBJECT
private slots:
    void requestListsEveryNamedSlot_data();
    void requestListsEveryNamedSlot();
    void answerMarksFriendsBySubstring_data();
    void answerMarksFriendsBySubstring();
    void prefixAddressesOneCharacter();
};

void TestFriendsOnline::requestListsEveryNamedSlot_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("query");
    QTest::newRow("two friends, one with a blank")
        << named({{1, u"Ann"_qs}, {2, u"Bob Lee"_qs}}) << u"Ann%0D%0ABob+Lee%0D%0A"_qs;
    QTest::newRow("empty list") << named({}) << QString();
    QTest::newRow("gaps are skipped, order is slot order")
        << named({{30, u"Zed"_qs}, {3, u"Ёжик в тумане"_qs}, {7, u"x"_qs}})
        << u"Ёжик+в+тумане%0D%0Ax%0D%0AZed%0D%0A"_qs;
    // A name can't add a field or cut the cache-buster: the characters that shape a query are
    // escaped; blanks still become "+" and every name still ends in the encoded CR LF.
    QTest::newRow("query characters in names")
        << named({{1, u"x&login1=pwn#"_qs}, {2, u"a+b c%"_qs}, {3, u" lead"_qs}})
        << u"x%26login1%3Dpwn%23%0D%0Aa%2Bb+c%25%0D%0A+lead%0D%0A"_qs;
}

void TestFriendsOnline::requestListsEveryNamedSlot() {
    QFETCH(QStringList, names);
    QFETCH(QString, query);
    // The expected address is kMakers, a fixed script path, the text field with the names, and
    // then the cache-buster "4711" after a bare "&".
    QCOMPARE(FriendsOnlineAddress(kMakers, names, u"4711"_qs),
             kMakers + u"cgi-bin/orvix/login.pl?login1=qvk&text="_qs + query + u"&4711"_qs);
}

void TestFriendsOnline::answerMarksFriendsBySubstring_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("online");
    QTest::newRow("two of three, in slot order")
        << named({{1, u"Ann"_qs}, {2, u"Bob Lee"_qs}, {7, u"Вася"_qs}})
        << u"  <HTML><BODY>Вася =y<BR>Ann =n<BR>Bob Lee =y</BODY></HTML>\r\n"_qs
        << named({{2, u"Bob Lee"_qs}, {7, u"Вася"_qs}});
    // "ann" inside "Joann =y" counts, because the match is a plain substring of the name followed
    // by " =y".
    QTest::newRow("substring of another marker")
        << named({{1, u"ann"_qs}}) << u"Joann =y"_qs << named({{1, u"ann"_qs}});
    QTest::newRow("case-sensitive marker")
        << named({{1, u"Ann"_qs}}) << u"Ann =Y ann =y ANN =y"_qs << named({});
    // The marker is the name followed by " =y", so "Ann " needs "Ann  =y" with two blanks and the
    // single-blank "Ann =y" does not match.
    QTest::newRow("trailing blank needs two blanks")
        << named({{1, u"Ann "_qs}, {2, u"Bob "_qs}}) << u"Ann =y Bob  =y"_qs
        << named({{2, u"Bob "_qs}});
    QTest::newRow("empty slots never match") << named({}) << u" =y =y"_qs << named({});
    // An empty answer marks nobody online.
    QTest::newRow("an engine error page") << named({{1, u"Ann"_qs}}) << QString() << named({});
}

void TestFriendsOnline::answerMarksFriendsBySubstring() {
    QFETCH(QStringList, names);
    QFETCH(QString, answer);
    QFETCH(QStringList, online);
    QCOMPARE(OnlineSlots(answer, names), online);
}

void TestFriendsOnline::prefixAddressesOneCharacter() {
    QCOMPARE(PrivatePrefix(u"Вася"_qs), u"private [Вася] "_qs);
    QCOMPARE(PrivatePrefix(QString()), u"private [] "_qs);
    QCOMPARE(PrivatePrefix(u" a b "_qs), u"private [ a b ] "_qs);
}

QTEST_APPLESS_MAIN(TestFriendsOnline)
#include "tst_friendsonline.moc"
