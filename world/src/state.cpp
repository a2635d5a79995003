/*
 * Holds the world's changing state: the demo characters made at construction, open sessions
 * mapping ids to indices in characters_, each character's battle key and team, each battle's kind,
 * and the random source. Lookups by login, session or cookie return pointers into characters_.
 * toJson writes every character for inspection, including its photo key and the library numbers of
 * its card.
 */
#include "state.h"

#include "numbers.h"
#include "photos.h"
#include "rooms.h"
#include "wire.h"

namespace world {

// The character's own stats come first, then each worn item's in the order of equipment.worn;
// libraryValues turns these records into the card's numbers.
std::vector<std::pair<std::string_view, long long>> cardNumbers(const Character& ch) {
    std::vector<const Stats*> records{&ch.own};
    for (const auto& [slot, item] : ch.equipment.worn)
        records.push_back(&item.stats);
    return libraryValues(records);
}

// Seeded from std::random_device, so session ids differ from run to run.
WorldState::WorldState() : rng_(std::random_device{}()) {
    // Demo accounts; world/README.md lists them for players and tests.
    // The own numbers differ, so each card's summary is a different one; a
    // negative modifier shows the client writes a minus.
    const struct {
        std::string_view login, password;
        Stats own;
    } accounts[] = {
        {"Вася", "vasya", {{"sila", 3}, {"um_asword", 2}}},
        {"Тестер", "test123", {{"sila", 5}, {"mf_krit", 3}, {"um_knife", 1}}},
        {"Ёжик в тумане",
         "ёжик",
         {{"sila", 2}, {"mf_uv", 7}, {"mf_pro_krit", -3}, {"um_dubina", 2}}},
        {"demo", "demo", {{"sila", 4}, {"mf_pro_uv", 2}, {"um_axe", 3}}},
        {"Knight",
         "sword&shield=1",
         {{"sila", 8}, {"mf_krit", 12}, {"mf_pro_krit", 4}, {"um_asword", 5}}},
    };
    for (const auto& account : accounts) {
        Character ch;
        ch.login = account.login;
        ch.password = account.password;
        ch.room = kStartRoom;
        // Every account's starter items draw on the one counter nextItemNumber_.
        ch.equipment = starterEquipment(nextItemNumber_);
        ch.own = account.own;
        characters_.push_back(std::move(ch));
    }
    // Heirlooms go only to the last account in the list, Knight.
    addHeirlooms(characters_.back().equipment, nextItemNumber_);
}

void WorldState::setBattle(Character& ch, std::string_view key, int team) {
    ch.battle = std::string(key);
    // An empty key means no battle, so the team is reset to 0 whatever was passed.
    ch.team = key.empty() ? 0 : team;
}

void WorldState::setBattleKind(std::string_view key, BattleKind kind) {
    battleKinds_.insert_or_assign(std::string(key), kind);
}

// Team 2 goes to second and any other team to first. An empty key finds no battle even though
// characters out of battle have an empty key. kind is set only if setBattleKind recorded one.
BattleTeams WorldState::battle(std::string_view key) const {
    BattleTeams teams;
    if (key.empty())
        return teams;
    for (const auto& ch : characters_) {
        if (ch.battle != key)
            continue;
        (ch.team == 2 ? teams.second : teams.first).push_back(&ch);
    }
    if (const auto it = battleKinds_.find(key); it != battleKinds_.end())
        teams.kind = it->second;
    return teams;
}

void WorldState::fillBackpack(Character& ch, int wearable, int other) {
    ch.equipment.backpack = generatedBackpack(wearable, other, nextItemNumber_);
}

std::uint32_t WorldState::randomNumber() {
    return static_cast<std::uint32_t>(rng_() % 1333927250);
}

Character* WorldState::findByLogin(std::string_view utf8Login) {
    for (auto& ch : characters_) {
        if (ch.login == utf8Login)
            return &ch;
    }
    return nullptr;
}

Character* WorldState::bySession(std::string_view sid) {
    const auto it = sessions_.find(sid);
    // The session stores an index, so the pointer always refers to the current characters_
    // storage.
    return it == sessions_.end() ? nullptr : &characters_[it->second];
}

// Example: "a=1; sid=abc" is split at ';', leading blanks are dropped, and "abc" is looked up. An
// unknown sid keeps the scan going, so the first sid with an open session, over all headers, wins.
Character* WorldState::fromCookies(const std::vector<std::string>& cookieHeaders) {
    for (const auto& header : cookieHeaders) {
        std::size_t start = 0;
        while (start < header.size()) {
            auto end = header.find(';', start);
            if (end == std::string::npos)
                end = header.size();
            std::string_view pair = std::string_view(header).substr(start, end - start);
            while (!pair.empty() && pair.front() == ' ')
                pair.remove_prefix(1);
            constexpr std::string_view kName = "sid=";
            if (pair.substr(0, kName.size()) == kName) {
                if (Character* ch = bySession(pair.substr(kName.size())))
                    return ch;
            }
            start = end + 1;
        }
    }
    return nullptr;
}

// 32 hex digits, each from the low four bits of one draw, drawn again until the id is unused. ch
// must be an element of characters_, since its index comes from pointer subtraction.
std::string WorldState::openSession(Character& ch) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string sid;
    do {
        sid.clear();
        for (int i = 0; i < 32; ++i)
            sid += kDigits[rng_() & 0x0F];
    } while (sessions_.count(sid));
    sessions_.emplace(sid, static_cast<std::size_t>(&ch - characters_.data()));
    ch.online = true;
    ++ch.sessions;
    return sid;
}

std::vector<const Character*> WorldState::online() const {
    std::vector<const Character*> list;
    for (const auto& ch : characters_) {
        if (ch.online)
            list.push_back(&ch);
    }
    return list;
}

// Worn items follow allSlots' order with keys "w" plus the slot code. rings lists only worn items
// that have a ring picture, in the same order.
std::string WorldState::toJson() const {
    std::string out = "{\"characters\":[";
    for (std::size_t i = 0; i < characters_.size(); ++i) {
        const auto& ch = characters_[i];
        if (i)
            out += ",";
        out += "\n{\"login\":" + jsonUtf8(ch.login) + ",\"room\":" + std::to_string(ch.room) +
               ",\"online\":" + (ch.online ? "true" : "false") +
               ",\"sessions\":" + std::to_string(ch.sessions) + ",\"worn\":{";
        bool first = true;
        for (const auto& slot : allSlots()) {
            const auto it = ch.equipment.worn.find(slot.code);
            if (it == ch.equipment.worn.end())
                continue;
            out += first ? "" : ",";
            first = false;
            out += jsonUtf8("w" + std::string(slot.code)) + ":" + jsonUtf8(it->second.name);
        }
        out += "},\"backpack\":[";
        first = true;
        for (const auto& item : ch.equipment.backpack) {
            out += first ? "" : ",";
            first = false;
            out += "{\"id\":" + jsonUtf8(item.id) + ",\"n\":" + std::to_string(item.n) +
                   ",\"name\":" + jsonUtf8(item.name) +
                   ",\"weight\":" + std::to_string(item.weight) +
                   ",\"wearable\":" + (item.wearable() ? "true" : "false") + "}";
        }
        out += "],\"level\":" + std::to_string(ch.level) + ",\"battle\":" + jsonUtf8(ch.battle) +
               ",\"team\":" + std::to_string(ch.team) +
               ",\"photo\":" + jsonUtf8(ownPhotoKey(ch.login)) + ",\"own\":{";
        first = true;
        for (const Stat& s : ch.own) {
            out += first ? "" : ",";
            first = false;
            out += jsonUtf8(s.name) + ":" + std::to_string(s.value);
        }
        out += "},\"numbers\":{";
        first = true;
        for (const auto& [key, value] : cardNumbers(ch)) {
            out += first ? "" : ",";
            first = false;
            out += jsonUtf8(key) + ":" + std::to_string(value);
        }
        out += "},\"rings\":[";
        first = true;
        for (const auto& slot : allSlots()) {
            const auto it = ch.equipment.worn.find(slot.code);
            if (it == ch.equipment.worn.end() || it->second.ringPicture.empty())
                continue;
            out += first ? "" : ",";
            first = false;
            out += jsonUtf8(it->second.ringPicture);
        }
        out += "]}";
    }
    out += "\n]}\n";
    return out;
}

} // namespace world
