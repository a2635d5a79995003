/*
 * Maps the world's host names to their kinds and keys. The constructor seeds eight defaults and
 * load() overrides their names from key=value lines. Every lookup goes through find(), which
 * compares lowercased names; kindOf() and keyOf() read the found entry, and name() goes the other
 * way, from key to name. cookieDomain() works from the main entry's current name, so it follows
 * whatever load() set.
 */
#include "hosts.h"

#include "wire.h"

namespace world {

namespace {

// Strips spaces, tabs, CR and LF from both ends; an empty or all-whitespace input gives an empty
// string.
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Accepts 1 to 253 characters of lower-case letters, digits, '-' and '.'. Upper case fails, so
// callers lowercase the name first.
bool validHostName(std::string_view s) {
    if (s.empty() || s.size() > 253)
        return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

HostTable::HostTable()
    : entries_{
          {"main", HostKind::Main, "www.tarvo.test"},
          {"ysmer", HostKind::City, "ysmercity.tarvo.test"},
          {"krall", HostKind::City, "krallcity.tarvo.test"},
          {"bruvik", HostKind::City, "bruvikcity.tarvo.test"},
          {"makers", HostKind::Makers, "www.orvix.test"},
          {"forum", HostKind::Forum, "forum.gamehub.test"},
          {"velnar", HostKind::Velnar, "velnar.test"},
          {"sh", HostKind::Sh, "sh-logs.test"},
      } {}

bool HostTable::load(std::istream& in, std::string& error) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts every line read, blank and comment lines too, so the number in an error is the
        // file's own line number.
        ++number;
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        const auto eq = text.find('=');
        const std::string where = "line " + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            error = where + "expected key=value";
            return false;
        }
        const std::string key = trim(std::string_view(text).substr(0, eq));
        const std::string value = asciiLower(trim(std::string_view(text).substr(eq + 1)));
        Entry* entry = nullptr;
        for (auto& e : entries_) {
            if (e.key == key)
                entry = &e;
        }
        if (!entry) {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
        if (!validHostName(value)) {
            error = where + "bad host name \"" + value + "\"";
            return false;
        }
        // A key given twice keeps its last value.
        entry->name = value;
    }
    return true;
}

const HostTable::Entry* HostTable::find(std::string_view host) const {
    const std::string lower = asciiLower(host);
    for (const auto& e : entries_) {
        if (e.name == lower)
            return &e;
    }
    // The main server answers under its domain without "www." as well.
    for (const auto& e : entries_) {
        if (e.kind == HostKind::Main && e.name.size() > 4 && e.name.compare(0, 4, "www.") == 0 &&
            e.name.compare(4, std::string::npos, lower) == 0)
            return &e;
    }
    return nullptr;
}

HostKind HostTable::kindOf(std::string_view host) const {
    const Entry* e = find(host);
    return e ? e->kind : HostKind::Unknown;
}

std::string HostTable::keyOf(std::string_view host) const {
    const Entry* e = find(host);
    return e ? e->key : std::string();
}

std::string HostTable::name(std::string_view key) const {
    for (const auto& e : entries_) {
        if (e.key == key)
            return e.name;
    }
    return {};
}

std::string HostTable::cookieDomain() const {
    const std::string main = name("main");
    const auto dot = main.find('.');
    // Keep at least two labels: "tarvo.test", never "test".
    if (dot == std::string::npos || main.find('.', dot + 1) == std::string::npos)
        return main;
    // Drops the first label whatever it is, so "a.b.c.d" gives "b.c.d".
    return main.substr(dot + 1);
}

} // namespace world
