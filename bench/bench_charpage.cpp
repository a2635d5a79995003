// Prints how long turning a 300 KB character page into its enriched copy takes: the summary
// with the makers' library, the rewrite of its addresses, the photo column and the Windows-1251
// text for temp.htm, each part and the whole. Figures only.
#include "core/characterpage.h"
#include "core/cp1251.h"

#include <numira.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orvix;

namespace {

// A card in the captured text form, its worn list repeated until the page is `size` long.
QString page(qsizetype size) {
    QString p = QString::fromUtf8(
        "  <HTML><HEAD><TITLE>Информация о Knight</TITLE><LINK rel=stylesheet "
        "href=\"i/main.css\"></HEAD>\r\n<BODY><!--numira:char sila=8 mf_krit=12-->\r\n"
        "<TABLE><TBODY><TR><TD><B>Knight</B> [7] <A href=\"inf.pl?login=Knight\"><IMG "
        "src=\"i/refresh.gif\"></A></TD></TR></TBODY></TABLE>old<TD><!--шлем--><IMG "
        "src=\"i/ring1.gif\"><IMG src=\"i/ringysmer.gif\">\r\n<HR><B>Надето:</B><BR>");
    // Item lines are numbered 1, 2, 3, ... and appended until the text holds at least size
    // characters, so the page ends just over 300 KB.
    int k = 0;
    while (p.size() < size)
        p += QString::fromUtf8("Вещь: <A href=\"/encicl/object/item%1.html\" target=_blank>Вещь "
                               "%1</A><!--numira:item mani=15 br_gol=2 mf_uv=1--><IMG "
                               "src=\"/i/items/item%1.gif\"><IMG src=\"i/sh/%1.gif\"><BR>\r\n")
                 .arg(++k);
    return p + QString::fromUtf8("<BR>\r\n<HR>конец</BODY></HTML>\r\n");
}

// Runs work the given number of times and returns the middle value; with 21 rounds, the 11th
// smallest.
double medianMs(const std::function<void()>& work, int rounds) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main() {
    const QString html = page(300 * 1024);
    const QString base = QStringLiteral("http://www.tarvo.test/");
    // PhotoKey looks the page's name up in this list. The photo tag is passed on only when that
    // gives a non-empty key; otherwise the column gets an empty string.
    const QString photoList = QString::fromUtf8("SirKnight|sirkn\nВася=vas01\n");
    const QString photo =
        QStringLiteral("<IMG src=\"http://www.orvix.test/orvix/foto/sirkn.gif\">");
    const int rounds = 21;

    QString summary, rewritten, withPhoto;
    QByteArray file;
    // The Windows-1251 encoding of the page is done inside the timed work on every run, and its
    // bytes serve each library call the summary makes.
    const auto summarise = [&] {
        const QByteArray bytes = cp1251::encode(html);
        summary = BuildBonusSummary(
            html, [&](const char* key) { return qint64(BD1dll(bytes.constData(), key)); });
    };
    // rewrite reads summary, column reads rewritten, and encode reads withPhoto, so the stages
    // must run in this order.
    const auto rewrite = [&] { rewritten = RewriteCharacterPage(html, summary, base); };
    const auto column = [&] {
        withPhoto = InsertPhotoColumn(
            rewritten,
            PhotoKey(photoList, ReadCharacterPage(html).name).isEmpty() ? QString() : photo);
    };
    const auto encode = [&] { file = cp1251::encode(withPhoto); };
    // Each stage is timed alone in pipeline order, so it works on the result the previous stage
    // left in the shared variables after its last run.
    const double tSummary = medianMs(summarise, rounds);
    const double tRewrite = medianMs(rewrite, rounds);
    const double tColumn = medianMs(column, rounds);
    const double tEncode = medianMs(encode, rounds);
    // The whole pipeline again; its time should come near the sum of the four parts.
    const double tWhole = medianMs(
        [&] {
            summarise();
            rewrite();
            column();
            encode();
        },
        rounds);

    std::printf("character page: %lld characters, %lld bytes written, median of %d runs\n",
                static_cast<long long>(html.size()), static_cast<long long>(file.size()), rounds);
    std::printf("  summary (17 library calls, rings)   %8.2f ms\n", tSummary);
    std::printf("  address rewrite                      %8.2f ms\n", tRewrite);
    std::printf("  photo column                         %8.2f ms\n", tColumn);
    std::printf("  Windows-1251 text for temp.htm       %8.2f ms\n", tEncode);
    std::printf("  whole enhancement                    %8.2f ms\n", tWhole);
    std::printf("  summary: %s\n", qPrintable(summary.left(120)));
    // The one check: exit 0 only when the summary contains the expected label.
    return summary.contains(QStringLiteral("Сила удара:")) ? 0 : 1;
}
