#pragma once

// Every line of the configuration list by name. The numbers are the stored file's layout
// (0-based) and must never change: old files and other copies of the program rely on them.
// Nothing outside this header writes a configuration line number.
namespace orvix::layout {

// Lines 0-9: five saved accounts, the newest first, each a login with its password below.
inline constexpr int kAccountSlots = 5;
inline constexpr int kAccountsFirst = 0;
inline constexpr int kAccountsLast = 9;
// Slot 1 is the newest account.
constexpr int accountLoginLine(int slot) {
    return 2 * (slot - 1);
}
constexpr int accountPasswordLine(int slot) {
    return 2 * (slot - 1) + 1;
}

inline constexpr int kUnused1First = 10;
inline constexpr int kUnused1Last = 14;

// Lines 15-44: friends' character names, slot 1 to 30; an empty line is an empty slot.
inline constexpr int kFriendSlots = 30;
inline constexpr int kFriendsFirst = 15;
inline constexpr int kFriendsLast = 44;
constexpr int friendLine(int slot) {
    return kFriendsFirst - 1 + slot;
}

inline constexpr int kUnused2First = 45;
inline constexpr int kUnused2Last = 47;

// Lines 48-57: chat phrases 1 to 10.
inline constexpr int kPhraseCount = 10;
inline constexpr int kPhrasesFirst = 48;
inline constexpr int kPhrasesLast = 57;
constexpr int phraseLine(int phrase) {
    return kPhrasesFirst - 1 + phrase;
}

// The chat colour name sent with every chat request.
inline constexpr int kChatColorLine = 58;

inline constexpr int kUnused3First = 59;
inline constexpr int kUnused3Last = 61;

// Settings. The flags hold "ok" or "no".
inline constexpr int kNoSaveLoginLine = 62;   // Check1 "Не сохранять L/P"
inline constexpr int kNoW2Line = 63;          // Check2 "Не использовать W2"
inline constexpr int kCheckOnlineLine = 64;   // XPCheckBox1 periodic friends-online check
inline constexpr int kOnlineMinutesLine = 65; // interval in minutes, empty for 0
inline constexpr int kEscForW2Line = 66;      // Check3 "Использовать Esc для W2"
inline constexpr int kAnalyserLine = 67;      // "1" to "4": RB1 to RB4

inline constexpr int kLayoutLines = 68;

static_assert(accountPasswordLine(kAccountSlots) == kAccountsLast);
static_assert(kAccountsLast + 1 == kUnused1First && kUnused1Last + 1 == kFriendsFirst);
static_assert(friendLine(kFriendSlots) == kFriendsLast && kFriendsLast + 1 == kUnused2First);
static_assert(kUnused2Last + 1 == kPhrasesFirst && phraseLine(kPhraseCount) == kPhrasesLast);
static_assert(kPhrasesLast + 1 == kChatColorLine && kChatColorLine + 1 == kUnused3First);
static_assert(kUnused3Last + 1 == kNoSaveLoginLine && kAnalyserLine + 1 == kLayoutLines);

} // namespace orvix::layout
