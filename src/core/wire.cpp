/*
 * Turns an address into Windows-1251 bytes and percent-encodes, byte by byte, each byte above
 * 0x7F, each blank, and each "%" that is not followed by two hex digits. WireUrl passes these
 * bytes to QUrl::fromEncoded, so Qt uses them as they are rather than encoding the text as UTF-8.
 */
#include "core/wire.h"

#include "core/cp1251.h"

namespace orvix {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

QByteArray WireAddress(QStringView address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = cp1251::encode(address);
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        // One "%" that starts no escape would make the URL parser re-encode every escape.
        const bool lonePercentSign =
            c == '%' && !(i + 2 < bytes.size() && isHex(bytes[i + 1]) && isHex(bytes[i + 2]));
        // Each encoded byte becomes two uppercase hex digits: a blank (0x20) gives "%20", and the
        // byte 0xE0 gives "%E0".
        if (b > 0x7F || b == ' ' || lonePercentSign) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

QUrl WireUrl(QStringView address) {
    return QUrl::fromEncoded(WireAddress(address));
}

} // namespace orvix
