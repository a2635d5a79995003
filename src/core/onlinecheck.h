#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvix {

inline constexpr int kFriendSlots = 30;
inline constexpr int kMaxCheckMinutes = 59;

// The minutes between friends-online checks that a caption or configuration line 65 holds:
// only plain decimal digits worth 0 to 59; anything else (a sign, a blank, 60) is no interval.
std::optional<int> CheckIntervalMinutes(QStringView text);

// How the game chat addresses one character: "private [Name] ".
QString PrivatePrefix(const QString& name);

// The makers' friends-online request for the names of the slots (empty slots skipped): each
// name ends in an encoded CR LF, blanks become "+", the characters that shape a query are
// escaped so a name can't add fields, and the cache-buster stands bare after the last "&".
QString FriendsOnlineAddress(const QString& makersBase, const QStringList& slotNames,
                             const QString& cacheBuster);

// For every slot, its name when the answer holds that name followed by " =y", else empty.
// A plain case-sensitive substring search, so "ann" is online when "Joann =y" is.
QStringList OnlineSlots(const QString& answer, const QStringList& slotNames);

} // namespace orvix
