#pragma once

#include "core/cp1251.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The input as page text: Windows-1251 as the game sends it, or, when the first byte is odd,
// UTF-16 so every character can turn up.
inline QString FuzzText(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    if (data[0] & 1) {
        // Copied, as the bytes need not be aligned for UTF-16.
        QString text(qsizetype((size - 1) / 2), Qt::Uninitialized);
        std::memcpy(text.data(), rest, std::size_t(text.size()) * 2);
        return text;
    }
    return orvix::cp1251::decode(QByteArrayView(rest, qsizetype(size - 1)));
}
