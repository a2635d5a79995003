#pragma once

#include "core/configlayout.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvix {

inline constexpr int kFriendSlots = layout::kFriendSlots;
inline constexpr int kMaxCheckMinutes = 59;

// The minutes between friends-online checks that a caption or the configuration's interval line
// (layout::kOnlineMinutesLine) holds:
// only plain decimal digits worth 0 to 59; anything else (a sign, a blank, 60) is no interval.
std::optional<int> CheckIntervalMinutes(QStringView text);

// How the game chat addresses one character: "private [Name] ".
QString PrivatePrefix(const QString& name);

// For every slot, its name when the answer holds that name followed by " =y", else empty.
// A plain case-sensitive substring search, so "ann" is online when "Joann =y" is.
QStringList OnlineSlots(const QString& answer, const QStringList& slotNames);

} // namespace orvix
