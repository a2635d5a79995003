/*
 * Text helpers for the online check: the chat prefix, per-slot presence in an answer, and interval
 * parsing.
 */
#include "core/onlinecheck.h"

namespace orvix {

using namespace Qt::StringLiterals;

QString PrivatePrefix(const QString& name) {
    return u"private ["_s + name + u"] "_s;
}

QStringList OnlineSlots(const QString& answer, const QStringList& slotNames) {
    QStringList online;
    online.reserve(slotNames.size());
    for (const QString& name : slotNames) {
        // An empty slot name is never online, and every slot gets an entry, so results line up
        // with slotNames.
        const bool found = !name.isEmpty() && answer.contains(name + u" =y"_s);
        online << (found ? name : QString());
    }
    return online;
}

std::optional<int> CheckIntervalMinutes(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    int minutes = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        minutes = minutes * 10 + (c.unicode() - u'0');
        // Checking after each digit stops the value before it can overflow: "60" fails at its
        // second digit, and "0059" gives 59.
        if (minutes > kMaxCheckMinutes)
            return std::nullopt;
    }
    return minutes;
}

} // namespace orvix
