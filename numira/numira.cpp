/*
 * Computes one quantity from the "<!--numira:" comment records of a zero-terminated page. BD1dll
 * rejects null pointers and keys missing from kKeys, then walks the page one record at a time and
 * cuts each body at the first "-->" after its start for readRecord. readRecord accepts only the
 * kinds item and char, splits the rest on blanks into NAME=VALUE fields, and passes each counted
 * field through parseValue into a Total. Values are clamped to int32 when parsed and the sum to
 * plus or minus 2^62, and only the final sum is clamped to int32; the Any rule instead reports
 * whether any counted value was nonzero.
 */
#include "numira.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

using std::string_view;

// Sum adds the key's own field; SumPlusStrength also adds every sila field, so pov_min=2 with
// sila=3 gives 5; Any gives 1 when any counted value is nonzero.
enum class Rule { Sum, SumPlusStrength, Any };

struct Key {
    string_view name;
    Rule rule;
};

constexpr std::array<Key, 17> kKeys = {{
    {"mani", Rule::Sum},
    {"mf_krit", Rule::Sum},
    {"mf_pro_krit", Rule::Sum},
    {"mf_uv", Rule::Sum},
    {"mf_pro_uv", Rule::Sum},
    {"br_gol", Rule::Sum},
    {"br_korp", Rule::Sum},
    {"br_nog", Rule::Sum},
    {"um_knife", Rule::Sum},
    {"um_axe", Rule::Sum},
    {"um_dubina", Rule::Sum},
    {"um_asword", Rule::Sum},
    {"pov_min", Rule::SumPlusStrength},
    {"pov_max", Rule::SumPlusStrength},
    {"art", Rule::Any},
    {"si_min", Rule::Sum},
    {"si_max", Rule::Sum},
}};

constexpr string_view kStart = "<!--numira:";
constexpr string_view kEnd = "-->";
constexpr string_view kStrength = "sila";

constexpr std::int64_t kMax32 = INT32_MAX;
constexpr std::int64_t kMin32 = INT32_MIN;
// Far beyond any int32 sum, far from int64 overflow: adding one clamped
// value to a total inside this bound can't overflow.
constexpr std::int64_t kTotalBound = std::int64_t{1} << 62;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::int64_t clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// "-"? digits, clamped to int32; nothing else is a value.
bool parseValue(string_view s, std::int64_t& out) {
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        // Digits stop being added once v exceeds INT32_MAX+1, which keeps v far from int64
        // overflow and still lets -2147483648 reach INT32_MIN exactly; 99999999999 stops at
        // 9999999999 and clamps to INT32_MAX.
        if (v <= kMax32 + 1)
            v = v * 10 + (c - '0');
    }
    out = clamp(negative ? -v : v, kMin32, kMax32);
    return true;
}

struct Total {
    std::int64_t sum = 0;
    bool anyNonZero = false;

    void add(std::int64_t v) {
        sum = clamp(sum + v, -kTotalBound, kTotalBound);
        anyNonZero = anyNonZero || v != 0;
    }
};

// Adds the fields of one record's text (after "numira:", before "-->").
void readRecord(string_view body, const Key& key, Total& total) {
    std::size_t i = 0;
    while (i < body.size() && !isBlank(body[i]))
        ++i;
    const string_view kind = body.substr(0, i);
    if (kind != "item" && kind != "char")
        return;
    while (i < body.size()) {
        while (i < body.size() && isBlank(body[i]))
            ++i;
        const std::size_t start = i;
        while (i < body.size() && !isBlank(body[i]))
            ++i;
        const string_view field = body.substr(start, i - start);
        const auto eq = field.find('=');
        // A field without '=' is skipped, and the name ends at the first '=', so 'mani==5' has the
        // value '=5' and counts for nothing.
        if (eq == string_view::npos)
            continue;
        const string_view name = field.substr(0, eq);
        const bool counts =
            name == key.name || (key.rule == Rule::SumPlusStrength && name == kStrength);
        std::int64_t value = 0;
        if (counts && parseValue(field.substr(eq + 1), value))
            total.add(value);
    }
}

const Key* findKey(string_view name) {
    for (const Key& k : kKeys) {
        if (k.name == name)
            return &k;
    }
    return nullptr;
}

} // namespace

extern "C" NUMIRA_API int32_t BD1dll(const char* page, const char* key) {
    if (!page || !key)
        return 0;
    const Key* k = findKey(key);
    if (!k)
        return 0;
    const string_view text(page);
    Total total;
    for (std::size_t at = text.find(kStart); at != string_view::npos; at = text.find(kStart, at)) {
        const std::size_t bodyStart = at + kStart.size();
        const std::size_t end = text.find(kEnd, bodyStart);
        if (end == string_view::npos)
            break; // no later record can be complete either
        readRecord(text.substr(bodyStart, end - bodyStart), *k, total);
        // The next search starts after this record's '-->', so a start inside a record body is
        // never read as a record of its own.
        at = end + kEnd.size();
    }
    if (k->rule == Rule::Any)
        return total.anyNonZero ? 1 : 0;
    return static_cast<int32_t>(clamp(total.sum, kMin32, kMax32));
}
