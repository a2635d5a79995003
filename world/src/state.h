#pragma once

#include "chat.h"
#include "equipment.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace world {

struct Character {
    std::string login;    // UTF-8
    std::string password; // UTF-8
    int room = 1;
    int level = 0;
    bool online = false;
    int sessions = 0;
    Equipment equipment;
    Stats own;          // the character's own numbers, as the card's record has them
    std::string battle; // the log key of the battle the character is in, or empty
    int team = 0;       // 1 or 2 while in a battle
};

// How a battle's log page opens: by a challenge ("... бросили вызов друг
// другу"), or as a running free-for-all ("(Бой идёт)").
enum class BattleKind { Challenge, Chaos };

struct BattleTeams {
    std::vector<const Character*> first, second; // in account order
    BattleKind kind = BattleKind::Challenge;
    bool exists() const { return !first.empty() || !second.empty(); }
};

// What the helper library must read off this character's card, key by key.
std::vector<std::pair<std::string_view, long long>> cardNumbers(const Character& ch);

// Accounts, sessions, where everybody stands, what they wear and carry, and
// what was said. Not thread-safe: the server holds its one world mutex
// around every use.
class WorldState {
public:
    WorldState();

    Character* findByLogin(std::string_view utf8Login);
    Character* bySession(std::string_view sid);
    // A character that logged in with this session id, if any of the given
    // cookie header values carries one.
    Character* fromCookies(const std::vector<std::string>& cookieHeaders);

    // Opens a new login session and marks the character online.
    std::string openSession(Character& ch);

    const std::vector<Character>& characters() const { return characters_; }
    std::vector<const Character*> online() const;

    // Puts a character into team 1 or 2 of the battle with log key `key`;
    // an empty key takes it out of any battle.
    void setBattle(Character& ch, std::string_view key, int team);
    void setBattleKind(std::string_view key, BattleKind kind);
    // Who is in the battle now; nobody for a key no one fights under.
    BattleTeams battle(std::string_view key) const;

    // Replaces a character's backpack with generated items.
    void fillBackpack(Character& ch, int wearable, int other);
    // The cache-buster of the game's own links, in the client's range.
    std::uint32_t randomNumber();

    ChatLog& chat() { return chat_; }
    const ChatLog& chat() const { return chat_; }

    std::string toJson() const;

private:
    std::vector<Character> characters_; // fixed after seeding: pointers stay valid
    std::map<std::string, std::size_t, std::less<>> sessions_;
    std::mt19937_64 rng_;
    ChatLog chat_;
    std::map<std::string, BattleKind, std::less<>> battleKinds_; // Challenge unless set
    int nextItemNumber_ = 1001;
};

} // namespace world
