/*
 * Works out what the makers' library should report for a page. libraryValues() walks the fixed key
 * list and totals each key over all records, and numiraRecord() writes one record as the hidden
 * comment the page carries.
 */
#include "numbers.h"

namespace world {

const std::vector<std::string_view>& libraryKeys() {
    static const std::vector<std::string_view> keys = {
        "mani",    "mf_krit", "mf_pro_krit", "mf_uv",  "mf_pro_uv", "br_gol",
        "br_korp", "br_nog",  "um_knife",    "um_axe", "um_dubina", "um_asword",
        "pov_min", "pov_max", "art",         "si_min", "si_max"};
    return keys;
}

std::vector<std::pair<std::string_view, long long>>
libraryValues(const std::vector<const Stats*>& records) {
    std::vector<std::pair<std::string_view, long long>> out;
    for (std::string_view key : libraryKeys()) {
        // Strength counts toward both strike-power keys: sila=10 plus an item with pov_min=3 gives
        // pov_min 13 and pov_max 10.
        const bool strikePower = key == "pov_min" || key == "pov_max";
        long long sum = 0;
        bool any = false;
        for (const Stats* stats : records) {
            for (const Stat& s : *stats) {
                if (s.name == key || (strikePower && s.name == "sila")) {
                    sum += s.value;
                    any = any || s.value != 0;
                }
            }
        }
        // "art" is a flag, 1 if any record has a non-zero art field. Every other key is the plain
        // sum, which is 0 when no record has the key.
        out.emplace_back(key, key == "art" ? (any ? 1 : 0) : sum);
    }
    return out;
}

std::string numiraRecord(std::string_view kind, const Stats& stats) {
    std::string out = "<!--numira:" + std::string(kind);
    for (const Stat& s : stats)
        out += " " + std::string(s.name) + "=" + std::to_string(s.value);
    return out + "-->";
}

} // namespace world
