// A character page through every step of its enriched copy.
#include "core/characterpage.h"

#include "fuzzinput.h"

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString page = FuzzText(data, size);
    const CharacterPageInfo info = ReadCharacterPage(page);
    // Bonus values follow the page length, positive for keys starting with 'm' and negative
    // otherwise, so the summary meets both signs.
    const QString summary = BuildBonusSummary(
        page, [&](const char* key) { return qint64(page.size()) * (key[0] == 'm' ? 1 : -1); });
    if (!summary.contains(QString::fromUtf8("Сила удара:")))
        __builtin_trap();
    const QString copy =
        RewriteCharacterPage(page, summary, QStringLiteral("http://www.tarvo.test/"));
    // No root-relative src or href may survive the rewrite of any page.
    if (copy.contains(QStringLiteral("src=\"/")) || copy.contains(QStringLiteral("href=\"/")))
        __builtin_trap();
    InsertPhotoColumn(copy, PhotoKey(page, info.name));
    return 0;
}
