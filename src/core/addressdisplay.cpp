#include "core/addressdisplay.h"

#include "core/cp1251.h"

namespace orvix {

namespace {

// Returns -1 for any character that is not a hex digit, which makes the caller keep the escape as
// written.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString DisplayAddress(QStringView address) {
    const qsizetype query = address.indexOf(u'?');
    if (query < 0)
        return address.toString();
    // The fragment is not rewritten: the loop stops at the first "#" after the "?", and the rest
    // is appended unchanged.
    qsizetype end = address.indexOf(u'#', query);
    if (end < 0)
        end = address.size();
    QString out = address.left(query + 1).toString();
    out.reserve(address.size());
    for (qsizetype i = query + 1; i < end; ++i) {
        // Both digits must lie before the end of the query, so a "%" near the end or just before
        // "#" is copied as it stands.
        if (address[i] == u'%' && i + 2 < end) {
            const int hi = hexValue(address[i + 1]);
            const int lo = hexValue(address[i + 2]);
            if (hi >= 0 && lo >= 0) {
                const auto byte = static_cast<unsigned char>(hi * 16 + lo);
                const char raw = static_cast<char>(byte);
                const QString letter = cp1251::decode(QByteArrayView(&raw, 1));
                // A blank goes out as "%20" again, so it may be shown as one too.
                if ((byte > 0x7F || byte == ' ') && letter.size() == 1 &&
                    cp1251::encodeChar(letter[0].unicode()) == raw) {
                    out += letter;
                    i += 2;
                    continue;
                }
            }
        }
        out += address[i];
    }
    out += address.mid(end);
    return out;
}

QString TypedAddress(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return t.toString();
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    qsizetype i = 0;
    // A scheme must start with an ASCII letter, so text beginning with a Cyrillic word is never
    // taken for one.
    if (t[0].isLetter() && t[0].unicode() < 0x80) {
        i = 1;
        while (i < t.size() && t[i].unicode() < 0x80 &&
               (t[i].isLetterOrNumber() || t[i] == u'+' || t[i] == u'-' || t[i] == u'.'))
            ++i;
    }
    if (i > 0 && i < t.size() && t[i] == u':') {
        const QStringView rest = t.mid(i + 1);
        const QStringView scheme = t.left(i);
        // "host:port/..." has no "//" and is no scheme; the schemes that never have one are
        // named.
        if (rest.startsWith(u"//") || scheme.compare(u"about", Qt::CaseInsensitive) == 0 ||
            scheme.compare(u"data", Qt::CaseInsensitive) == 0 ||
            scheme.compare(u"javascript", Qt::CaseInsensitive) == 0 ||
            scheme.compare(u"mailto", Qt::CaseInsensitive) == 0 ||
            scheme.compare(u"file", Qt::CaseInsensitive) == 0)
            return t.toString();
    }
    return QStringLiteral("http://") + t.toString();
}

} // namespace orvix
