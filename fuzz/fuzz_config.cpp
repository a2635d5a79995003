// config.ex as it may be found on disk: decoded, split into lines, and written back.
#include "core/base64group.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/cp1251.h"

#include <cstdint>

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray plain = ConfigStore::DecodeFile(bytes);
    ConfigList list;
    list.setText(cp1251::decode(plain));
    // Whatever was read is saved and read back byte for byte.
    const QByteArray saved = cp1251::encode(list.text());
    if (ConfigStore::DecodeFile(ConfigStore::EncodeFile(saved)) != saved)
        __builtin_trap();
    if (bytes.size() >= 4)
        Base64DecodeGroup(bytes.first(4));
    return 0;
}
