/*
 * Serves the inspection addresses through which a test reads and steers the world.
 * isInspectionRequest() picks requests by path prefix, serveInspection() dispatches by path and
 * method, and setState() changes one character from the query string. Every answer is JSON, and
 * errors are an object holding an "error" message.
 */
#include "observer.h"

#include "rooms.h"
#include "wire.h"

#include <charconv>

namespace world {

namespace {

WorldResponse json(int status, std::string body) {
    WorldResponse res;
    res.status = status;
    res.contentType = "application/json";
    res.body = std::move(body);
    return res;
}

WorldResponse error(int status, std::string_view message) {
    return json(status, "{\"error\":" + jsonUtf8(message) + "}\n");
}

constexpr int kMaxGeneratedItems = 1000;

// A count of generated items: absent is 0, anything but a small number is
// refused.
std::optional<int> countField(const Fields& query, std::string_view name) {
    const auto value = fieldValue(query, name);
    if (!value)
        return 0;
    const auto count = parseSmallNumber(*value);
    if (!count || *count > kMaxGeneratedItems)
        return std::nullopt;
    return count;
}

constexpr int kMaxLevel = 99;
constexpr std::size_t kMaxBattleKey = 32;

// A log key as the game makes them; it goes into addresses unescaped.
bool validBattleKey(std::string_view key) {
    // An empty key passes, so an empty battle is accepted here; setState() then refuses a team or
    // kind given with it.
    if (key.size() > kMaxBattleKey)
        return false;
    for (char c : key) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                        (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Checks every field, from login through kind, before the first change, and each failed check
// returns its own 400 or 404 message. All fields come from the query string, even on POST.
WorldResponse setState(WorldState& state, const Fields& query) {
    const auto login = fieldValue(query, "login");
    if (!login)
        return error(400, "login missing");
    Character* ch = state.findByLogin(*login);
    if (!ch)
        return error(404, "no such login");
    const auto room = fieldValue(query, "room");
    std::optional<int> roomNumber;
    if (room) {
        roomNumber = parseSmallNumber(*room);
        if (!roomNumber || !findRoom(*roomNumber))
            return error(400, "no such room");
    }
    const auto online = fieldValue(query, "online");
    if (online && *online != "0" && *online != "1")
        return error(400, "online must be 0 or 1");
    const auto wearable = countField(query, "backpack");
    const auto other = countField(query, "junk");
    if (!wearable || !other)
        return error(400, "backpack and junk must be counts up to " +
                              std::to_string(kMaxGeneratedItems));
    std::optional<int> level;
    if (const auto l = fieldValue(query, "level")) {
        level = parseSmallNumber(*l);
        if (!level || *level > kMaxLevel)
            return error(400, "level must be 0 to " + std::to_string(kMaxLevel));
    }
    const auto battle = fieldValue(query, "battle");
    if (battle && !validBattleKey(*battle))
        return error(400, "battle must be up to 32 of 0-9 A-Z a-z . _ -");
    const auto team = fieldValue(query, "team");
    const auto kind = fieldValue(query, "kind");
    // A team or kind needs a non-empty battle key, although the battle field on its own may be
    // empty.
    if ((team || kind) && (!battle || battle->empty()))
        return error(400, "team and kind need a battle");
    if (team && *team != "1" && *team != "2")
        return error(400, "team must be 1 or 2");
    if (kind && *kind != "challenge" && *kind != "chaos")
        return error(400, "kind must be challenge or chaos");
    // Checked everything first, so a bad request changes nothing.
    if (level)
        ch->level = *level;
    // Any team other than "2" means team 1, including an absent one. The kind is set after
    // setBattle(), on the same key.
    if (battle)
        state.setBattle(*ch, *battle, team && *team == "2" ? 2 : 1);
    if (kind)
        state.setBattleKind(*battle, *kind == "chaos" ? BattleKind::Chaos : BattleKind::Challenge);
    if (roomNumber)
        ch->room = *roomNumber;
    if (online)
        ch->online = *online == "1";
    // Absent counts are 0, so backpack=5 alone fills five wearable items and no junk. With neither
    // field given, the backpack is left as it is.
    if (fieldValue(query, "backpack") || fieldValue(query, "junk"))
        state.fillBackpack(*ch, *wearable, *other);
    // Answers with the whole world state, not just the changed character.
    return json(200, state.toJson());
}

} // namespace

bool isInspectionRequest(const WorldRequest& req) {
    // A request flagged absoluteForm never counts, whatever its target.
    return !req.absoluteForm &&
           req.target.compare(0, kInspectionPrefix.size(), kInspectionPrefix) == 0;
}

WorldResponse serveInspection(WorldState& state, RequestLog& log, const WorldRequest& req) {
    const Fields query = parseForm(req.query);
    // HEAD is handled like GET.
    const bool get = req.method == "GET" || req.method == "HEAD";
    const bool post = req.method == "POST";
    if (req.path == "/__world/log" && get) {
        std::uint64_t since = 0;
        if (const auto s = fieldValue(query, "since")) {
            // since must be all digits of an unsigned 64-bit number: an empty value, a sign or
            // trailing text gives 400. Without the field, since stays 0.
            const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), since);
            if (ec != std::errc() || end != s->data() + s->size())
                return error(400, "since must be a sequence number");
        }
        return json(200, log.toJson(since));
    }
    if (req.path == "/__world/clear" && post) {
        // Clears the request log and the chat together.
        log.clear();
        state.chat().clear();
        return json(200, "{\"ok\":true}\n");
    }
    if (req.path == "/__world/state" && get)
        return json(200, state.toJson());
    if (req.path == "/__world/chat" && get)
        return json(200, state.chat().toJson());
    if (req.path == "/__world/set" && post)
        return setState(state, query);
    // A known path reached with the wrong method gets 405, so /__world/set by GET is refused
    // rather than reported as unknown.
    if (req.path == "/__world/log" || req.path == "/__world/clear" ||
        req.path == "/__world/state" || req.path == "/__world/set" || req.path == "/__world/chat")
        return error(405, "wrong method");
    return error(404, "no such inspection address");
}

} // namespace world
