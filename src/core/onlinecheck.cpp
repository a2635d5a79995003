#include "core/onlinecheck.h"

#include "core/formtext.h"

namespace orvix {

using namespace Qt::StringLiterals;

QString PrivatePrefix(const QString& name) {
    return u"private ["_s + name + u"] "_s;
}

QString FriendsOnlineAddress(const QString& makersBase, const QStringList& slotNames,
                             const QString& cacheBuster) {
    QString list;
    for (const QString& name : slotNames)
        if (!name.isEmpty())
            list += EscapeUserText(name) + u"%0D%0A"_s;
    list.replace(u' ', u'+');
    return makersBase + u"cgi-bin/orvix/login.pl?login1=qvk&text="_s + list + u'&' + cacheBuster;
}

QStringList OnlineSlots(const QString& answer, const QStringList& slotNames) {
    QStringList online;
    online.reserve(slotNames.size());
    for (const QString& name : slotNames) {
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
        if (minutes > kMaxCheckMinutes)
            return std::nullopt;
    }
    return minutes;
}

} // namespace orvix
