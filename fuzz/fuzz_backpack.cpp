// The backpack page as the game might send it, cut short or hostile.
#include "core/backpack.h"
#include "core/requests.h"

#include "fuzzinput.h"

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString page = FuzzText(data, size);
    const BackpackReading reading = ReadBackpack(page);
    if (reading.items.size() > kBackpackRows)
        __builtin_trap();
    for (const auto& item : reading.items)
        PutOnAddress(item, QStringLiteral("1"));
    return 0;
}
