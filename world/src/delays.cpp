/*
 * Keeps one process-wide list of delay rules and a count of held requests behind a single mutex.
 * serveKnob edits the list from the /__world knob requests, and holdIfDelayed makes a matching
 * request wait on a condition variable. A held request wakes when its time runs out, when any
 * release or clear bumps the shared generation, or when a release for its own match bumps that
 * rule's counter. serveDelays is the entry: it answers the race page and the knobs, and holds
 * every other non-inspection request before returning false.
 */
#include "delays.h"

#include "observer.h"
#include "wire.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace world {

namespace {

struct Rule {
    std::string match;
    int ms = 0;                 // how long to hold; -1: until released
    int times = -1;             // matching requests left; -1: every one
    std::uint64_t releases = 0; // bumped by a release of this rule alone
};

struct Delays {
    std::mutex mutex;
    std::condition_variable released;
    std::vector<Rule> rules;
    std::uint64_t generation = 0; // bumped by every release
    int held = 0;
};

// One instance shared by every caller, built on first use.
Delays& delays() {
    static Delays d;
    return d;
}

WorldResponse answer(int status, const std::string& json) {
    WorldResponse res;
    res.status = status;
    res.contentType = "application/json";
    res.body = json;
    return res;
}

bool isKnob(const WorldRequest& req) {
    return isInspectionRequest(req) &&
           (req.path == "/__world/delay" || req.path == "/__world/release" ||
            req.path == "/__world/held");
}

WorldResponse serveKnob(const WorldRequest& req) {
    Delays& d = delays();
    const Fields query = parseForm(req.query);
    std::lock_guard lock(d.mutex);
    if (req.path == "/__world/held")
        return answer(200, "{\"held\":" + std::to_string(d.held) + "}\n");
    // A release with match= bumps every rule whose match equals that text exactly, waking only
    // their waiters. A release without it, or delay?clear=1, bumps the generation and wakes all;
    // only the clear on the delay path also empties the list.
    if (req.path == "/__world/release" || fieldValue(query, "clear")) {
        if (req.path != "/__world/release")
            d.rules.clear();
        if (const auto match = fieldValue(query, "match");
            match && req.path == "/__world/release") {
            for (Rule& rule : d.rules)
                if (rule.match == *match)
                    ++rule.releases;
        } else {
            ++d.generation;
        }
        d.released.notify_all();
        return answer(200, "{\"ok\":true}\n");
    }
    Rule rule;
    rule.match = fieldValue(query, "match").value_or("");
    if (rule.match.empty())
        return answer(400, "{\"error\":\"match is missing\"}\n");
    // hold wins over ms; a rule with neither is refused with 400.
    if (fieldValue(query, "hold"))
        rule.ms = -1;
    else if (const auto ms = parseSmallNumber(fieldValue(query, "ms").value_or("")))
        rule.ms = *ms;
    else
        return answer(400, "{\"error\":\"ms or hold is missing\"}\n");
    // times=0 is accepted but gives a rule that never matches, since exhausted rules are skipped.
    if (const auto times = fieldValue(query, "times")) {
        const auto n = parseSmallNumber(*times);
        if (!n)
            return answer(400, "{\"error\":\"times must be a number\"}\n");
        rule.times = *n;
    }
    d.rules.push_back(rule);
    return answer(200, "{\"ok\":true}\n");
}

// Rules are tried in the order they were added, and only the first matching one with uses left
// applies. wait_for drops the mutex while waiting so knobs can run, and held counts the requests
// inside that wait.
void holdIfDelayed(const WorldRequest& req) {
    Delays& d = delays();
    const std::string where = req.host + req.path + (req.query.empty() ? "" : "?" + req.query);
    std::unique_lock lock(d.mutex);
    for (std::size_t i = 0; i < d.rules.size(); ++i) {
        Rule& rule = d.rules[i];
        if (rule.times == 0 || where.find(rule.match) == std::string::npos)
            continue;
        if (rule.times > 0)
            --rule.times;
        const std::uint64_t generation = d.generation;
        const std::uint64_t releases = rule.releases;
        // A hold is capped at 60000 ms; with ms=0 the wait checks its condition once and returns.
        const auto limit =
            rule.ms < 0 ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(rule.ms);
        ++d.held;
        // Rules are only added while requests wait, so the index stays good until a clear,
        // which also bumps the generation.
        d.released.wait_for(lock, limit, [&] {
            return d.generation != generation || d.rules[i].releases != releases;
        });
        --d.held;
        return;
    }
}

// A game page whose form posts into a new window, as the game's shops and
// forms do with target=_blank.
WorldResponse postWindowPage() {
    WorldResponse res;
    res.body = "<html><head><title>Post</title></head><body>"
               "<form method=post action=\"/w2post.pl\" target=_blank>"
               "<input type=hidden name=item value=\"sword 7\">"
               "<input type=hidden name=count value=\"2\">"
               "<input type=submit id=go value=Go></form></body></html>\n";
    return res;
}

} // namespace

bool serveDelays(const WorldRequest& req, WorldResponse& res) {
    if (req.absoluteForm && req.method == "GET" && req.path == "/__race/postwindow.html") {
        res = postWindowPage();
        return true;
    }
    if (isKnob(req)) {
        res = serveKnob(req);
        return true;
    }
    if (!isInspectionRequest(req))
        holdIfDelayed(req);
    return false;
}

} // namespace world
