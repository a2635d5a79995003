// The engine's serialisation of a page read back and written in the old text form.
#include "core/domtree.h"
#include "core/pagetext.h"

#include "fuzzinput.h"

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html = FuzzText(data, size);
    if (const auto tree = ParseSerializedHtml(QStringLiteral("HTML"), html))
        (void)CapturedPageText(*tree);
    return 0;
}
