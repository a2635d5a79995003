// The friends-online answer: any text, searched for thirty names.
#include "core/onlinecheck.h"
#include "core/requests.h"

#include "fuzzinput.h"

using namespace orvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString answer = FuzzText(data, size);
    QStringList names(kFriendSlots);
    names[0] = QStringLiteral("Ann");
    names[1] = QStringLiteral("Bob Lee");
    names[6] = QString::fromUtf8("Вася");
    names[29] = answer.left(8); // a name the answer may well hold
    const QStringList online = OnlineSlots(answer, names);
    if (online.size() != kFriendSlots)
        __builtin_trap();
    for (int k = 0; k < kFriendSlots; ++k)
        if (!online[k].isEmpty() && online[k] != names[k])
            __builtin_trap();
    FriendsOnlineAddress(QStringLiteral("http://www.orvix.test/"), names, QStringLiteral("1"));
    return 0;
}
