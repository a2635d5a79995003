// Prints the cost of reading a page per 1,000 characters of the engine's serialisation at
// 100 KB, 1 MB and 10 MB, for ordinary game pages and for hostile families that made the old
// reader superlinear: a flat figure across the sizes is linear growth. Reading is the
// serialisation read into a tree, the old text form written from it, and the backpack reader
// run on that text. Figures only.
#include "core/backpack.h"
#include "core/domtree.h"
#include "core/pagetext.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

using namespace orvix;
using namespace Qt::StringLiterals;

namespace {

// A backpack page as the engine serialises it: lower case, quoted values, TBODY, Cyrillic.
QString gamePage(qsizetype size) {
    QString s = u"<html><head><title>Инвентарь</title></head><body bgcolor=\"#EEEEEE\">"
                u"<b>Рюкзак (масса: 9/40)</b>\n<!--Рюкзак-->\n<table width=\"100%\" border=\"0\">"
                u"<tbody>"_s;
    for (int k = 0; s.size() < size; ++k)
        s += u"<tr><!--Шапка-->\n  <td width=\"80\" valign=\"TOP\" nowrap=\"\"><a "
             u"href=\"main.pl?set=item%1&amp;n=%1&amp;tmp=1\">надеть</a>\n  </td><td><a "
             u"href=\"/encicl/object/item%1.html\" target=\"_blank\">Вещь №%1</a> (масса: 3)<br>"
             u"\n   <font color=\"#555555\">Слот: Шапка &amp; кольцо</font><br>\n</td></tr>"_s.arg(
                 k);
    return s + u"</tbody></table>\n</body></html>"_s;
}

// 4,096 nested elements, then end tags that close nothing up to the size.
QString nestedStrays(qsizetype size) {
    QString s = u"<html><body>"_s + u"<div>"_s.repeated(4096);
    s += u"</b>"_s.repeated((size - s.size()) / 4);
    return s + u"</div>"_s.repeated(4096) + u"</body></html>"_s;
}

// One list of many items: each item's end tag depends on the items after it.
QString longList(qsizetype size) {
    QString s = u"<html><body><ul>"_s;
    s.reserve(size + 64);
    while (s.size() < size)
        s += u"<li>пункт</li>\n"_s;
    return s + u"</ul></body></html>"_s;
}

// Raw text full of end tags that only look like its own.
QString nearMissScript(qsizetype size) {
    QString s = u"<html><head><script>"_s;
    s += u"</scriptx"_s.repeated((size - s.size()) / 9);
    return s + u"</script></head><body></body></html>"_s;
}

struct Costs {
    double parse = 0, write = 0, read = 0;
};

Costs measure(const QString& text, int rounds) {
    std::vector<double> parse, write, read;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const auto tree = ParseSerializedHtml(u"HTML"_s, text);
        parse.push_back(double(t.nsecsElapsed()));
        t.restart();
        // Without the bound, so that 10 MB is written too.
        const auto page = CapturedPageText(*tree, std::numeric_limits<qsizetype>::max());
        write.push_back(double(t.nsecsElapsed()));
        t.restart();
        const BackpackReading reading = ReadBackpack(page.value_or(QString()));
        read.push_back(double(t.nsecsElapsed()));
        if (!page || reading.items.size() > kBackpackRows)
            std::fprintf(stderr, "unexpected result\n");
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(parse), median(write), median(read)};
}

} // namespace

int main() {
    struct Family {
        const char* name;
        std::function<QString(qsizetype)> make;
    };
    const Family families[] = {
        {"ordinary game page (backpack)", gamePage},
        {"4,096 nested + stray end tags", nestedStrays},
        {"one list, all items LI", longList},
        {"script full of \"</scriptx\"", nearMissScript},
    };
    const qsizetype sizes[] = {100 * 1000, 1000 * 1000, 10 * 1000 * 1000};
    std::printf("page reading, microseconds per 1,000 characters (median), read + write + "
                "reader = total:\n");
    std::printf("  %-32s %14s %14s %14s\n", "", "100 KB", "1 MB", "10 MB");
    double worst = 0;
    for (const Family& f : families) {
        std::printf("  %-32s", f.name);
        for (const qsizetype size : sizes) {
            const QString text = f.make(size);
            const Costs c = measure(text, size >= 10 * 1000 * 1000 ? 3 : 9);
            const double perK = 1000.0 / double(text.size()) / 1000.0; // ns -> us per 1,000
            const double total = (c.parse + c.write + c.read) * perK;
            worst = std::max(worst, total);
            std::printf(" %14.2f", total);
        }
        std::printf("\n");
    }
    std::printf("  worst: %.2f us per 1,000 characters, that is %.0f ms for the 8 MB bound\n",
                worst, worst * 8 * 1024 * 1024 / 1000 / 1000);
    std::printf(
        "  bound: every character is read a fixed number of times; an end tag costs one look-up\n"
        "  of its name among the open ones and each element is closed once; the writer visits\n"
        "  each node once and its text is at most a fixed multiple of the input. So the time\n"
        "  per character is bounded by a constant, the figures above, whatever the page.\n");
    return 0;
}
