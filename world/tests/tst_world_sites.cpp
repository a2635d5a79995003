// The hosts outside the game: the makers' site (friends online, photos), the log analysers
// and the forum.
#include "worldtest.h"

using namespace worldtest;

namespace {

// The "NAME =y" / "NAME =n" lines of a friends-online answer, in UTF-8.
std::vector<std::string> friendLines(const std::string& page) {
    // Converts the page from CP1251 to UTF-8 (an empty string if the conversion fails), splits it
    // at LF and keeps only lines ending in "<BR>" whose rest ends in " =y" or " =n". The line is
    // kept with the mark but without "<BR>", so "demo =y<BR>" becomes "demo =y".
    std::vector<std::string> lines;
    std::istringstream in(iconvConvert("CP1251", "UTF-8", page).value_or(""));
    for (std::string line; std::getline(in, line);) {
        const std::string end = "<BR>";
        // Needs more than 7 characters, so at least 4 remain after "<BR>" is cut: a name of one
        // character or more plus the three-character mark. The substr below therefore never starts
        // before the line.
        if (line.size() > end.size() + 3 &&
            line.compare(line.size() - end.size(), end.size(), end) == 0) {
            line.resize(line.size() - end.size());
            const std::string mark = line.substr(line.size() - 3);
            if (mark == " =y" || mark == " =n")
                lines.push_back(line);
        }
    }
    return lines;
}

void testFriendsOnline(const World& w) {
    // The flags set here are what the rows below expect; "demo" and "Knight" are also toggled or
    // read by later checks.
    g_case = "friends: setup";
    for (const auto& [login, online] :
         std::vector<std::pair<std::string, bool>>{{"Вася", true},
                                                   {"Тестер", false},
                                                   {"Ёжик в тумане", true},
                                                   {"demo", true},
                                                   {"Knight", false}})
        CHECK(setOnline(w, login, online), "online flag of " + login);
    // CR LF, percent-escaped, separates the names in the text field; every row ends with a further
    // "&" field after it.
    const std::string nl = "%0D%0A";
    // The same three words sent two ways: raw CP1251 bytes with '+' for blanks, and every byte
    // percent-escaped. The proxied client does not encode the target, so these bytes reach the
    // world as written.
    const std::string hedgehogRaw = cp("Ёжик") + "+" + cp("в") + "+" + cp("тумане");
    const std::string hedgehogEscaped =
        percentAll(cp("Ёжик")) + "+" + percentAll(cp("в")) + "+" + percentAll(cp("тумане"));
    struct Row {
        std::string name, query;
        std::vector<std::string> lines; // UTF-8, names HTML-escaped
        bool refused = false;
    };
    // Expected lines keep the order of the query and the names exactly as sent, so "Demo" is not
    // "demo" and comes back "=n". Refused rows expect no lines and the refusal text. In the
    // cut-off row, the name before the complete CR LF is "demo"; the trailing "%0" is answered as
    // a name of its own.
    const std::vector<Row> rows = {
        {"two of three online, in order",
         "login1=qvk&text=demo" + nl + "Knight" + nl + percentAll(cp("Вася")) + nl + "&1234567",
         {"demo =y", "Knight =n", "Вася =y"}},
        {"Cyrillic as %XX, blanks as '+'",
         "login1=qvk&text=" + hedgehogEscaped + nl + "&5",
         {"Ёжик в тумане =y"}},
        {"Cyrillic as raw 1251",
         "login1=qvk&text=" + cp("Тестер") + nl + hedgehogRaw + nl + "&6",
         {"Тестер =n", "Ёжик в тумане =y"}},
        {"unknown, and case matters",
         "login1=qvk&text=Demo" + nl + percentAll(cp("Петя")) + nl + "&7",
         {"Demo =n", "Петя =n"}},
        {"a trailing blank is kept", "login1=qvk&text=demo+" + nl + "&8", {"demo  =n"}},
        {"markup is escaped",
         "login1=qvk&text=%3Cb%3Edemo%26" + nl + "&9",
         {"&lt;b&gt;demo&amp; =n"}},
        {"empty text", "login1=qvk&text=&10", {}},
        {"no text", "login1=qvk&11", {}},
        {"wrong key", "login1=qvx&text=demo" + nl + "&12", {}, true},
        {"no key", "text=demo" + nl + "&13", {}, true},
        {"cut-off escape at the end", "login1=qvk&text=demo%0D%0", {"demo =y", "%0 =n"}},
        {"stray escapes and separators",
         "login1=qvk&text=%%ZZdemo%0A" + nl + "&&==&",
         {"%%ZZdemo =n"}},
    };
    // Every row is fetched with no session cookie, so the answer must not depend on being logged
    // in.
    for (const auto& row : rows) {
        g_case = "friends: " + row.name;
        auto res = proxied(w, "www.orvix.test").Get("/cgi-bin/orvix/login.pl?" + row.query);
        CHECK(res && res->status == 200, "answers 200 without a session");
        // A missing response has already failed the status check; the checks below would
        // dereference it.
        if (!res)
            continue;
        const auto lines = friendLines(res->body);
        std::string got;
        for (const auto& l : lines)
            got += "[" + l + "]";
        CHECK(lines == row.lines, "lines " + got);
        // The refusal text must appear exactly when the row is marked refused, so accepted rows
        // also prove its absence.
        CHECK(contains(res->body, cp("Неверный ключ")) == row.refused,
              row.refused ? "says the key is wrong" : "no refusal");
        CHECK(res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
    }

    // Toggles "demo" off and then on, leaving it online as the setup did. The world's state and
    // the service's answer must both follow each change, so the answer is read from the world on
    // every request.
    for (const bool online : {false, true}) {
        g_case = std::string("friends: set online=") + (online ? "1" : "0");
        CHECK(setOnline(w, "demo", online), "set");
        const auto st = stateOf(w, "demo");
        CHECK(st && st->online == online, "state shows it");
        auto res = proxied(w, "www.orvix.test")
                       .Get("/cgi-bin/orvix/login.pl?login1=qvk&text=demo" + nl + "&1");
        CHECK(res && friendLines(res->body) ==
                         std::vector<std::string>{online ? "demo =y" : "demo =n"},
              "the service follows the world");
    }
}

void testPhotos(const World& w) {
    g_case = "photos: the list";
    // The list must be plain text in windows-1251. It is converted to UTF-8 so that UTF-8 names
    // can be searched in it, and it is empty when there is no response.
    auto list = proxied(w, "www.orvix.test").Get("/orvix/foto/all2.htm");
    CHECK(list && list->status == 200 &&
              list->get_header_value("Content-Type") == "text/plain; charset=windows-1251",
          "plain text");
    const std::string text = list ? iconvConvert("CP1251", "UTF-8", list->body).value_or("") : "";
    for (const char* login : {"Вася", "Тестер", "Ёжик в тумане", "demo", "Knight"}) {
        g_case = std::string("photos: ") + login;
        const auto st = stateOf(w, login);
        CHECK(st.has_value(), "state");
        if (!st)
            continue;
        const std::string name = login;
        // A character without a photo key must not appear anywhere in the list, not even inside a
        // longer name.
        if (st->photo.empty()) {
            CHECK(!contains(text, name), "not in the list");
            continue;
        }
        // A line: the name, one separator, the five-character key.
        CHECK(st->photo.size() == 5, "a five-character key");
        // The name must start a line: either the very start of the text, or just after a CR LF
        // (line + 2 skips those two bytes).
        const auto line = text.find("\r\n" + name);
        const auto at = text.rfind(name, 0) == 0 ? 0 : line == std::string::npos ? line : line + 2;
        // After the name, one separator byte is skipped; the next 7 bytes must be the 5-character
        // key and CR LF. For "demo" at 0, the comparison starts at offset 5.
        CHECK(at != std::string::npos &&
                  text.compare(at + name.size() + 1, 7, st->photo + "\r\n") == 0,
              "its own line");
        auto page = proxied(w, "www.orvix.test").Get("/orvix/foto/" + st->photo + ".htm");
        // The body is still CP1251, so the caption is converted with cp before it is searched for
        // between '>' and '<'.
        CHECK(page && page->status == 200 && contains(page->body, "<IMG src=\"http://") &&
                  contains(page->body, cp(">" + name + "<")),
              "the photo page: a picture and its caption");
    }

    g_case = "photos: a name inside a longer one";
    // The client takes the first occurrence of the name anywhere in the list.
    const auto first = text.find("Knight");
    // first + 7 is the length of "Knight" plus one separator. If "Knight" is missing, the key is
    // empty, the page path becomes "/orvix/foto/.htm", and that path must give 404.
    const std::string key = first == std::string::npos ? "" : text.substr(first + 7, 5);
    const auto knight = stateOf(w, "Knight");
    // The key found first must differ from Knight's own, so an earlier line has "Knight" inside a
    // longer name.
    CHECK(knight && key != knight->photo, "an earlier, longer name: " + key);
    auto other = proxied(w, "www.orvix.test").Get("/orvix/foto/" + key + ".htm");
    CHECK(other && other->status == 200, "and its key has a page too");

    g_case = "photos: unknown";
    // An unknown key, a wrong extension, the bare directory, an empty key and the list with
    // another extension must all give 404.
    for (const char* path : {"/orvix/foto/zzzzz.htm", "/orvix/foto/vas01.jpg", "/orvix/foto/",
                             "/orvix/foto/.htm", "/orvix/foto/all2.txt"}) {
        auto res = proxied(w, "www.orvix.test").Get(path);
        CHECK(res && res->status == 404, path);
    }
    auto post = proxied(w, "www.orvix.test").Post("/orvix/foto/vas01.htm", "", "text/plain");
    CHECK(post && post->status == 404, "GET only");
}

void testAnalysers(const World& w) {
    CHECK(setWorld(w, "Вася", "&battle=z5&team=1") && setWorld(w, "Knight", "&battle=z5&team=2"),
          "a battle");
    struct Row {
        std::string name, host, target;
        int status;
        std::string title; // UTF-8
        std::vector<std::string> says;
    };
    // Velnar takes the whole log address in Log=. The options in tail are top-level fields of the
    // analyser request, and the city row, sent without them, expects score off and no graph.
    const std::string velnar = "/cgi-bin/analizator.pl?Log=", sh = "/logs/?tarvourl=";
    const std::string tail = "&Score=on&Graph=on&GraphType=1";
    const std::string teams = "Команда 1 (1): Вася [0]";
    // The SH city row expects "&x=1" to stay part of the log link (escaped as "&amp;") rather than
    // becoming a field of the analyser. The markup row expects "<script>" to come back escaped
    // inside the link.
    const std::vector<Row> rows = {
        {"Velnar, main server",
         "velnar.test",
         velnar + "http://www.tarvo.test/logs.pl?log=z5" + tail,
         200,
         "Velnar - анализатор боя",
         {teams, "Команда 2 (1): Knight [0]", "Счёт: включён", "График: тип 1"}},
        {"Velnar, a city",
         "velnar.test",
         velnar + "http://krallcity.tarvo.test/logs.pl?log=z5",
         200,
         "Velnar - анализатор боя",
         {teams, "Счёт: выключен", "График: нет"}},
        {"Velnar, main domain without www",
         "velnar.test",
         velnar + "http://tarvo.test/logs.pl?log=z5" + tail,
         200,
         "Velnar - анализатор боя",
         {teams}},
        {"Velnar, another site's log",
         "velnar.test",
         velnar + "http://evil.test/logs.pl?log=z5" + tail,
         200,
         "Velnar - анализатор боя",
         {"Лог не найден"}},
        {"Velnar, no such battle",
         "velnar.test",
         velnar + "http://www.tarvo.test/logs.pl?log=z6" + tail,
         200,
         "Velnar - анализатор боя",
         {"Лог не найден"}},
        {"Velnar, no log",
         "velnar.test",
         "/cgi-bin/analizator.pl",
         200,
         "Velnar - анализатор боя",
         {"Не указан лог боя"}},
        {"Velnar, markup in the log",
         "velnar.test",
         velnar + "%3Cscript%3E",
         200,
         "Velnar - анализатор боя",
         {"Лог: <A href=\"&lt;script&gt;\">"}},
        {"Velnar, other page", "velnar.test", "/", 404, "404", {}},
        {"SH, a city, further fields kept",
         "sh-logs.test",
         sh + "http://ysmercity.tarvo.test/logs.pl?log=z5&x=1",
         200,
         "SH - анализ боя",
         {teams, "logs.pl?log=z5&amp;x=1\">"}},
        {"SH, main server",
         "sh-logs.test",
         sh + "http://www.tarvo.test/logs.pl?log=z5",
         200,
         "SH - анализ боя",
         {teams}},
        {"SH, not a log address",
         "sh-logs.test",
         sh + "http://www.tarvo.test/inf.pl?login=z5",
         200,
         "SH - анализ боя",
         {"Лог не найден"}},
        {"SH, no log", "sh-logs.test", "/logs/?x=1", 200, "SH - анализ боя", {"Не указан лог боя"}},
        {"SH, the table stays", "sh-logs.test", "/table/", 200, "Таблица опыта", {}},
        {"the game's own, main domain without www",
         "tarvo.test",
         "/logs.pl?analiz=z5",
         200,
         "Анализатор боя",
         {"Команда 1 (1): <B>Вася</B> [0]"}},
    };
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    for (const auto& row : rows) {
        g_case = "analysers: " + row.name;
        auto res = proxied(w, row.host).Get(row.target);
        CHECK(res && res->status == row.status, "status");
        if (!res)
            continue;
        // Titles are kept in UTF-8 in the table and converted, since the body is compared as sent.
        CHECK(titleOf(res->body) == cp(row.title), "title");
        CHECK(res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
        for (const auto& text : row.says)
            CHECK(contains(res->body, cp(text)), "says " + text);
    }
    g_case = "analysers: log";
    const std::string json = logJson(w);
    // Each proxied request, including the 404 one, adds exactly one entry.
    CHECK(logEntryCount(json) == static_cast<int>(rows.size()), "one entry per request");
    for (const auto& row : rows)
        CHECK(contains(json, "\"host\":\"" + row.host + "\""), "logged: " + row.host);
    CHECK(setWorld(w, "Вася", "&battle=") && setWorld(w, "Knight", "&battle="), "battle over");
}

// Pages of the outside hosts, and that every new address is logged.
void testSitePages(const World& w) {
    // Only 200 rows have pages to check; 404 rows expect the title "404".
    struct Row {
        std::string host, target;
        int status;
        std::string title; // UTF-8
    };
    const std::vector<Row> rows = {
        {"www.orvix.test", "/tarvo/shops/haldenc-knifes.shtml", 200, "Лавка ножей Халдена"},
        {"www.orvix.test", "/tarvo/shops/yc-knifes.shtml", 200, "Лавка ножей Исмера"},
        {"www.orvix.test", "/tarvo/shops/krallc-knifes.shtml", 200, "Лавка ножей Кралла"},
        {"www.orvix.test", "/tarvo/shops/bruvikc-knifes.shtml", 200, "Лавка ножей Брувика"},
        {"www.orvix.test", "/tarvo/news/", 200, "Газета «Пеллум»"},
        {"www.orvix.test", "/tarvo/enc/", 200, "Энциклопедия Tarvo"},
        {"www.orvix.test", "/cgi-bin/orvix/login.pl?login1=qvk&text=demo%0D%0A&3", 200,
         "Orvix - друзья в игре"},
        {"www.orvix.test", "/tarvo/news", 404, "404"},
        {"www.orvix.test", "/tarvo/shops/velnar-knifes.shtml", 404, "404"},
        {"www.orvix.test", "/", 404, "404"},
        {"forum.gamehub.test", "/forumdisplay.php?&forumid=7", 200, "Orvix - Dazu форум"},
        {"forum.gamehub.test", "/forumdisplay.php?&forumid=8", 404, "404"},
        {"forum.gamehub.test", "/", 404, "404"},
        {"sh-logs.test", "/table/", 200, "Таблица опыта"},
        {"sh-logs.test", "/table", 404, "404"},
        {"www.tarvo.test", "/inf.pl?login=demo", 200, "Информация о demo"},
        {"ysmercity.tarvo.test", "/forum/", 200, "Форум города Исмер"},
    };
    // The log is cleared so the entries counted below are only these rows' requests.
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    for (const auto& row : rows) {
        g_case = "site: " + row.host + row.target;
        auto res = proxied(w, row.host).Get(row.target);
        CHECK(res && res->status == row.status, "status");
        CHECK(res && titleOf(res->body) == cp(row.title), "title");
        // Only pages with status 200 must repeat their title as element text between '>' and '<'.
        CHECK(res && (row.status != 200 || contains(res->body, cp(">" + row.title + "<"))),
              "the page names itself in its text");
    }
    g_case = "site: log";
    const std::string json = logJson(w);
    CHECK(logEntryCount(json) == static_cast<int>(rows.size()), "one entry per request");
    for (const auto& row : rows) {
        // The target is split at its first '?', and the query is empty when there is none.
        // "/forumdisplay.php?&forumid=7" becomes path "/forumdisplay.php" and query "&forumid=7".
        // Host, path and query must appear adjacently, in that order.
        const auto q = row.target.find('?');
        const std::string path = row.target.substr(0, q),
                          query = q == std::string::npos ? "" : row.target.substr(q + 1);
        CHECK(contains(json, "\"host\":\"" + row.host + "\",\"path\":\"" + path +
                                 "\",\"query\":\"" + query + "\""),
              "logged: " + row.host + row.target);
    }
}

} // namespace

int main() {
    // Ignoring SIGPIPE makes a write to a socket the world has closed return an error instead of
    // ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    World w;
    // The online flags set by the friends test stay set for later tests. The analyser and site
    // tests each clear the log before counting, so their counts do not depend on this order.
    testPhotos(w);
    testAnalysers(w);
    testFriendsOnline(w);
    testSitePages(w);
    // The exit code is nonzero when any check failed.
    return finish();
}
