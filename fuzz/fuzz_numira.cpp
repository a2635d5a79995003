// The makers' library on any bytes, for every key it knows and one it doesn't.
#include "core/characterpage.h"

#include <numira.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the bytes and a zero: a read past it is a finding.
    std::vector<char> page(size + 1);
    std::memcpy(page.data(), data, size);
    page[size] = '\0';
    for (const char* key : orvix::kBonusKeys)
        BD1dll(page.data(), key);
    if (BD1dll(page.data(), "no such key") != 0 || BD1dll(nullptr, "mani") != 0)
        __builtin_trap();
    return 0;
}
