/*
 * Builds the HTML of the outside sites' pages as UTF-8 strings. Every page passes through one
 * frame that declares Windows-1251. simple adds a heading and a footer, and the other pages build
 * their bodies from escaped names and addresses.
 */
#include "sitepages.h"

#include "wire.h"

#include <array>

namespace world::sitepages {

namespace {

// The title and body are inserted without escaping, so callers pass text that is already HTML.
std::string document(std::string_view title, std::string_view body) {
    std::string out = "<HTML>\n<HEAD>\n"
                      "<META http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1251\">\n"
                      "<TITLE>";
    out += title;
    out += "</TITLE>\n</HEAD>\n<BODY bgcolor=#FFFFFF>\n";
    out += body;
    out += "</BODY>\n</HTML>\n";
    return out;
}

} // namespace

std::string simple(std::string_view title, std::string_view text) {
    std::string body = "<H2>";
    body += title;
    body += "</H2>\n<P>";
    body += text;
    body += "\n<HR><FONT size=1>&copy; 2003</FONT>\n";
    return document(title, body);
}

// The client looks for "NAME =y" on the page, so each name stands on a line
// of its own with nothing else on it.
std::string friendsOnline(const std::vector<std::pair<std::string, bool>>& names,
                          std::string_view refusal) {
    // Example: a refusal of "" and {("Вася", true), ("demo", false)} give "Вася =y<BR>\n" and
    // "demo =n<BR>\n".
    std::string body;
    if (!refusal.empty())
        body += htmlEscape(refusal) + "<BR>\n";
    for (const auto& [name, online] : names)
        body += htmlEscape(name) + (online ? " =y" : " =n") + "<BR>\n";
    return document("Orvix - друзья в игре", body);
}

std::string experienceTable() {
    static constexpr std::array<long, 13> kExperience = {
        0, 20, 75, 200, 500, 1200, 2500, 5000, 10000, 20000, 40000, 80000, 160000};
    std::string text = "Сколько опыта нужно для каждого уровня.\n"
                       "<TABLE border=1 cellspacing=0 cellpadding=3>\n"
                       "<TR bgcolor=#CCCCCC><TH>Уровень<TH>Опыт\n";
    // One row per level, from 0 up to the table's last index, which is 12.
    for (std::size_t level = 0; level < kExperience.size(); ++level)
        text += "<TR><TD align=center>" + std::to_string(level) + "<TD align=right>" +
                std::to_string(kExperience[level]) + "\n";
    text += "</TABLE>";
    return simple("Таблица опыта", text);
}

std::string logAnalysis(std::string_view service, std::string_view logAddress,
                        const TeamLines* teams, std::string_view notes) {
    const std::string address = htmlEscape(logAddress);
    std::string body = "<H2>" + std::string(service) + "</H2>\n";
    // Without an address the page has only the heading and the notice, with no teams and no notes.
    if (logAddress.empty()) {
        body += "<P>Не указан лог боя.\n";
        return document(service, body);
    }
    body += "<P>Лог: <A href=\"" + address + "\">" + address + "</A><BR>\n";
    if (!teams) {
        body += "Лог не найден.<BR>\n";
    } else {
        int number = 1;
        // Teams are numbered 1 and 2 and list their size. Members follow the colon after a blank,
        // separated by ", ".
        for (const auto* team : {&teams->first, &teams->second}) {
            body +=
                "Команда " + std::to_string(number++) + " (" + std::to_string(team->size()) + "):";
            for (std::size_t i = 0; i < team->size(); ++i)
                body += (i ? ", " : " ") + htmlEscape((*team)[i]);
            body += "<BR>\n";
        }
    }
    body += notes;
    return document(service, body);
}

std::string photo(std::string_view pictureAddress, std::string_view name) {
    return "<IMG src=\"" + htmlEscape(pictureAddress) + "\" width=100 height=130 border=0 alt=\"" +
           htmlEscape(name) + "\"><BR><FONT size=1>" + htmlEscape(name) + "</FONT>\n";
}

} // namespace world::sitepages
