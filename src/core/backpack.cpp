/*
 * Reads a captured backpack page by cutting it at fixed markers with the textpos helpers, where a
 * marker position of 0 means it is missing. ReadBackpack checks for the backpack marker, reads the
 * weight, then walks the blocks that end in "</FONT><BR>", keeping only those that hold "надеть"
 * and taking a count, an object id and a name from each. One index of the next "надеть" is carried
 * across the loop, so the page is not searched from scratch for every block.
 */
#include "core/backpack.h"

#include "core/textpos.h"

namespace orvix {

using namespace Qt::StringLiterals;
using namespace textpos;

namespace {

constexpr QStringView kBackpack = u"<!--Рюкзак-->";
constexpr QStringView kWeight = u"Рюкзак (масса:";
constexpr QStringView kBoldEnd = u"</B>";
constexpr QStringView kPutOn = u"надеть";
constexpr QStringView kBlockEnd = u"</FONT><BR>";
constexpr QStringView kAmp = u"amp";
constexpr QStringView kNumber = u"n=";
constexpr QStringView kLink = u"<A href=\"/encicl/object/";
constexpr QStringView kHtml = u".html";
constexpr QStringView kName = u"_blank>";
constexpr QStringView kLinkEnd = u"</A>";

} // namespace

BackpackReading ReadBackpack(QStringView t) {
    BackpackReading reading;
    if (Pos(kBackpack, t) == 0)
        return reading;
    reading.isBackpackPage = true;

    // The weight stops one character short of the next "</B>", so the closing parenthesis is left
    // out.
    t = DropFront(t, Pos(kWeight, t) + kWeight.size());
    reading.weight = Copy(t, 1, Pos(kBoldEnd, t) - 2).toString();
    t = DropFront(t, Pos(kBackpack, t) + kBackpack.size());

    // Where the next "надеть" lies in the original text, so blocks without one don't make the
    // loop search the rest of the page again each time.
    const QChar* const base = t.data();
    const qsizetype total = t.size();
    const QStringView whole(base, total);
    // Searched again only once the walk has passed it, so each part of the text is scanned a
    // bounded number of times.
    qsizetype nextPutOn = whole.indexOf(kPutOn);
    const auto offset = [&] { return qsizetype(t.data() - base); };

    while (reading.items.size() < kBackpackRows) {
        if (nextPutOn >= 0 && nextPutOn < offset())
            nextPutOn = whole.indexOf(kPutOn, offset());
        if (nextPutOn < 0)
            break;
        const qsizetype q = Pos(kBlockEnd, t);
        if (q == 0)
            break;
        QStringView b = Copy(t, 1, q);
        // A block holds "надеть" when that occurrence ends within the block's q characters; at
        // offset 100, with the next "надеть" at 130 and q = 50, 130 - 100 + 6 = 36 <= 50, so the
        // block is read.
        const bool holdsPutOn = nextPutOn - offset() + kPutOn.size() <= q;
        if (holdsPutOn) {
            b = DropFront(b, Pos(kAmp, b) + kAmp.size());
            const qsizetype c = Pos(kNumber, b);
            const qsizetype d = Pos(kAmp, b);
            const QStringView number = Copy(b, c + 2, d - c - 3);
            b = DropFront(b, Pos(kLink, b) + kLink.size() - 1);
            const QStringView id = Copy(b, 1, Pos(kHtml, b) - 1);
            const qsizetype s = Pos(kName, b);
            const QStringView name = Copy(b, s + kName.size(), Pos(kLinkEnd, b) - s - kName.size());
            reading.items.append({name.toString(), id.toString(), number.toString()});
        }
        // Blocks without "надеть" are skipped whole; the walk always moves past the block end, so
        // the loop cannot stall.
        t = DropFront(t, q + kBlockEnd.size());
        if (t.isEmpty()) // an empty view has no position to measure from
            break;
    }
    return reading;
}

} // namespace orvix
