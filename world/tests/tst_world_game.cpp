// The game's hosts: the main site and the city servers, reached as a proxy with a session.
#include "worldtest.h"

using namespace worldtest;

namespace {

// A JSON string literal for the expected values of the tests: enough for
// the quotes and backslashes the test texts hold.
std::string jsonString(const std::string& utf8) {
    // Only '"' and '\\' are escaped; control characters pass through unchanged, and the expected
    // texts in these tests hold none.
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct ChatEntry {
    std::uint64_t seq = 0;
    // fields keeps the closing brace of the entry, so it can be compared whole with the expected
    // text.
    std::string fields; // the entry after its seq, e.g. "login":"Вася",...}
};

// The world writes one chat line per JSON line.
std::vector<ChatEntry> chatEntries(const World& w) {
    std::vector<ChatEntry> entries;
    auto res = direct(w).Get("/__world/chat");
    // A failed request yields an empty list, which the callers' count checks then report as
    // missing lines.
    if (!res)
        return entries;
    std::istringstream in(res->body);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // Only lines of the form {"seq":N,...} with an optional trailing comma are taken; the
        // list's opening and closing lines don't match and are skipped. Group 2 is greedy up to
        // the last '}', so {"seq":3,"login":"Вася",...}, gives seq 3 and fields
        // "login":"Вася",...} without the comma.
        if (std::regex_match(line, m, std::regex("\\{\"seq\":(\\d+),(.*\\})(,?)")))
            entries.push_back({std::stoull(m[1]), m[2]});
    }
    return entries;
}

// Character cards, battles, photos and the log analysers.

const std::vector<std::string> kLibraryKeys = {
    "mani",    "mf_krit", "mf_pro_krit", "mf_uv",  "mf_pro_uv", "br_gol",
    "br_korp", "br_nog",  "um_knife",    "um_axe", "um_dubina", "um_asword",
    "pov_min", "pov_max", "art",         "si_min", "si_max"};

// The rings the client knows by their pictures.
const std::vector<std::string> kRingPictures = {"i/ring5.gif", "i/ring2.gif",  "i/ring4.gif",
                                                "i/ring6.gif", "i/ring3.gif",  "i/ring1.gif",
                                                "i/ring7.gif", "i/aring8.gif", "i/ringysmer.gif"};

struct CardPage {
    // status stays 0 when no answer came back, and every caller's check of 200 then fails.
    int status = 0;
    std::string source;   // Windows-1251
    std::string captured; // UTF-8, the client's text form
    bool fostered = false;
};

CardPage getCard(const World& w, const std::string& utf8Login,
                 const std::string& host = "www.tarvo.test") {
    CardPage card;
    // The login is converted to 1251 and every byte is percent-encoded, the form the client sends
    // it in.
    auto res = proxied(w, host).Get("/inf.pl?login=" + percentAll(cp(utf8Login)));
    if (!res)
        return card;
    card.status = res->status;
    card.source = res->body;
    // source keeps the raw bytes for battleLogRef, which counts offsets in 1251; captured is the
    // text the client parses.
    const textform::Captured captured = textform::capture(res->body);
    card.captured = captured.text;
    card.fostered = captured.fostered;
    return card;
}

// The game's cuts: a missing marker counts as position -1 or 0, copies are
// clamped, so a broken page reads as garbage instead of failing.
std::string clampedSub(const std::string& s, long long from, long long count) {
    // A negative start becomes 0, and a count that is not positive or a start past the end gives
    // an empty string; substr itself shortens a count that runs past the end. From -5 with count 3
    // on "abcdef" gives "abc".
    from = std::max<long long>(from, 0);
    if (count <= 0 || from >= static_cast<long long>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

void eraseClamped(std::string& s, std::size_t at, long long count) {
    // An index past the end, npos from a failed find included, does nothing, and the count is cut
    // to what remains.
    if (at < s.size() && count > 0)
        s.erase(at, std::min<std::size_t>(s.size() - at, static_cast<std::size_t>(count)));
}

// The battle chat's reading of the information page's source (1251): the
// log address between "Персонаж сейчас в <A" and ">поединке<", less 8
// characters after the first and 15 before the second. None: "Вы не в бою!".
std::optional<std::string> battleLogRef(const std::string& page) {
    // Without ">поединке<" the page links no battle, which the battle chat shows as "Вы не в
    // бою!".
    const auto second = page.find(cp(">поединке<"));
    if (second == std::string::npos)
        return std::nullopt;
    // Both markers are 1251, one byte a letter, so "Персонаж сейчас в <A" spans 20 bytes.
    const auto at = page.find(cp("Персонаж сейчас в <A"));
    const long long i1 = at == std::string::npos ? -1 : static_cast<long long>(at);
    const long long i2 = static_cast<long long>(second);
    // The start, i1+28, is the 20 marker bytes plus 8 more; the end is i2-15, so the count is
    // i2-15-(i1+28) = i2-i1-43. Without the first marker i1 is -1, and the cut starts at byte 27,
    // as the game's own reading does.
    return clampedSub(page, i1 + 28, i2 - i1 - 43);
}

struct TeamsRead {
    // list1 holds the team the page lists second and list2 the one it lists first, the order
    // readBattleTeams fills them in.
    std::vector<std::string> list1, list2; // the page's second team, its first; UTF-8
};

// Each pass takes the text from the first "<B>" to the first ']' inclusive, drops one "</B>",
// converts it to UTF-8 ("?" on failure), then cuts the string through the ']' and one more
// character. "<B>Вася</B> [7], <B>demo</B> [0]" yields "Вася [7]" and then "demo [0]".
std::vector<std::string> teamEntries(std::string s) {
    std::vector<std::string> out;
    // At most 100 entries are read, however many "<B>" the text holds.
    while (s.find("<B>") != std::string::npos && out.size() < 100) {
        const auto b = s.find("<B>");
        const auto r = s.find(']');
        // A ']' that is missing or that comes before the "<B>" gives an empty entry instead of a
        // substr out of range.
        std::string entry = r != std::string::npos && r > b ? s.substr(b + 3, r - b - 2) : "";
        if (const auto end = entry.find("</B>"); end != std::string::npos)
            entry.erase(end, 4);
        out.push_back(iconvConvert("CP1251", "UTF-8", entry).value_or("?"));
        // Without a ']' only one character is cut, so the loop still moves forward until no "<B>"
        // is left.
        eraseClamped(s, 0, r == std::string::npos ? 1 : static_cast<long long>(r) + 2);
    }
    return out;
}

// The battle chat's reading of the log page's source (1251).
std::optional<TeamsRead> readBattleTeams(std::string t) {
    // Only a page holding "Тип боя" counts as a log; any other page yields no teams.
    if (t.find(cp("Тип боя")) == std::string::npos)
        return std::nullopt;
    const auto html = t.find("</HTML>");
    // When "</HTML>" is found, n reaches past the end of the text, so each erase below removes
    // everything from its marker on; eraseClamped trims the count. Without it, only 7 bytes go.
    const long long n = html == std::string::npos ? 7 : static_cast<long long>(html) + 8;
    // The opening phrase of a team fight or of a free-for-all cuts off all that follows it; the
    // phrase that is absent erases nothing.
    eraseClamped(t, t.find(cp("бросили вызов друг другу")), n);
    eraseClamped(t, t.find(cp("dsc>(Бой")), n);
    // The team lists begin at the first "<B>", so everything before it is dropped.
    if (const auto b = t.find("<B>"); b != std::string::npos)
        t.erase(0, b);
    std::string first;
    if (const auto f = t.find("</font>"); f != std::string::npos) {
        // first keeps the text before "</font>" plus its '<', which holds the first team's
        // entries. Then f+10 bytes go: everything before the tag, the 7 bytes of "</font>" and 3
        // after it.
        first = t.substr(0, f + 1);
        eraseClamped(t, 0, static_cast<long long>(f) + 10);
    } else {
        // Without "</font>", first stays empty and 9 bytes are dropped from the front.
        eraseClamped(t, 0, 9);
    }
    // What is left after the first team is the page's second team, and it is stored first.
    return TeamsRead{teamEntries(t), teamEntries(first)};
}

// The first pair with the key wins. LLONG_MIN stands for an absent key, and no expected value in
// the tables equals it.
long long numberOf(const CharacterState& st, const std::string& key) {
    for (const auto& [k, v] : st.numbers) {
        if (k == key)
            return v;
    }
    return LLONG_MIN;
}

// What the client relies on in a card's text form, and the library's
// reading of it against the numbers the world holds and the ones worked
// out by hand.
void checkCard(const World& w, const std::string& login, const std::vector<long long>& expected,
               const std::vector<std::string>& rings) {
    const auto st = stateOf(w, login);
    const CardPage card = getCard(w, login);
    CHECK(st.has_value() && card.status == 200, "card and state");
    CHECK(!card.fostered, "no text strayed out of a table");
    if (!st)
        return;
    const std::string& t = card.captured;
    // BD1dll is handed the 1251 form of the captured text, not the raw source, so the numbers are
    // read from what the client sees.
    const std::string page1251 = cp(t);
    // expected must hold one number per key, in kLibraryKeys' order, because it is indexed
    // directly. Each key is checked twice: against the world's own number and against the number
    // read off the page.
    for (std::size_t i = 0; i < kLibraryKeys.size(); ++i) {
        const std::string& key = kLibraryKeys[i];
        const long long read = BD1dll(page1251.c_str(), key.c_str());
        CHECK(numberOf(*st, key) == expected[i],
              key + " in the state: " + std::to_string(numberOf(*st, key)));
        CHECK(read == expected[i], key + " read off the page: " + std::to_string(read));
    }
    CHECK(st->rings == rings, "ring pictures in the state");
    // A picture missing from rings must not appear on the page at all, and a ring worn twice must
    // appear twice.
    for (const auto& picture : kRingPictures) {
        const auto worn = std::count(rings.begin(), rings.end(), picture);
        CHECK(occurrences(t, picture) == worn, picture + " once per ring worn");
    }
    // The counts of comment records tie the page to the state: one record per worn item and
    // exactly one for the character.
    CHECK(occurrences(t, "<!--numira:item") == static_cast<int>(st->worn.size()) &&
              occurrences(t, "<!--numira:char") == 1,
          "a record per worn item and one of the character");

    CHECK(contains(t, "<TITLE>Информация о " + login + "</TITLE>"), "title");
    // find returns the first "<HR>", and brRule's own "<HR>" also counts, so brRule > rule demands
    // an earlier rule before the line break.
    const auto rule = t.find("<HR>");
    const auto brRule = t.find("<BR>\r\n<HR>");
    CHECK(rule != std::string::npos && brRule != std::string::npos && brRule > rule,
          "a line break before a rule, after the first rule");
    CHECK(!contains(t, "Сила удара:"), "not marked as enhanced");
    // Rooted links, relative links and images of both kinds must all appear on the card.
    for (const char* marker : {"href=\"/", "href=\"inf.pl?", "src=\"/i/", "src=\"i/"})
        CHECK(contains(t, marker), std::string("address kind ") + marker);
    CHECK(occurrences(t, "href=\"i/main.css\"") == 1, "the style sheet");
    // The client's photo column replaces what stands between the table end
    // and the mark; this is what it puts back in front of the photo-less
    // rest, so without it the layout table would break.
    const std::string tableEnd = "</TBODY></TABLE>", mark = "<!--шлем-->";
    // The expected text between the two marks is the exact markup the client puts back when it
    // drops the photo column.
    const auto b = t.find(tableEnd), c = t.find(mark);
    CHECK(b != std::string::npos && c != std::string::npos && b < c &&
              t.substr(b + tableEnd.size(), c - b - tableEnd.size()) ==
                  "</TD><TD vAlign=top width=62><TABLE cellSpacing=0 cellPadding=0 "
                  "width=\"100%\" border=0><TBODY><TR>",
          "the table end and the helmet mark, the photo column's place between them");
}

void testLogin(const World& w) {
    struct Row {
        std::string name, utf8Login, body;
        bool ok;
    };
    // vasya holds 1251 bytes, and loginBody is given them either raw or percent-encoded.
    const std::string vasya = cp("Вася");
    const std::vector<Row> rows = {
        {"raw 1251 login", "Вася", loginBody(vasya, "vasya"), true},
        {"percent-encoded 1251", "Вася", loginBody(percentAll(vasya), "vasya"), true},
        {"blank as '+', 1251 password", "Ёжик в тумане",
         loginBody(percentAll(cp("Ёжик")) + "+" + cp("в тумане"), cp("ёжик")), true},
        {"wrong password", "Вася", loginBody(vasya, "vasy"), false},
        {"unknown login", "Вася", loginBody(cp("Петя"), "vasya"), false},
        {"login sent as UTF-8", "Вася", loginBody("Вася", "vasya"), false},
        {"unescaped '&' splits the password", "Knight", loginBody("Knight", "sword&shield=1"),
         false},
        {"escaped '&' keeps it", "Knight", loginBody("Knight", "sword%26shield%3D1"), true},
    };
    for (const auto& row : rows) {
        g_case = "login: " + row.name;
        // before and after are read for utf8Login. For a refused row that is the character the
        // bytes were meant for, such as Вася for "Петя", and its session count must not change.
        const auto before = stateOf(w, row.utf8Login);
        auto res = proxied(w, "www.tarvo.test")
                       .Post("/enter.pl", row.body, "application/x-www-form-urlencoded");
        CHECK(res && res->status == 200, "enter.pl answers 200");
        if (!res || !before)
            continue;
        const auto after = stateOf(w, row.utf8Login);
        const std::string cookie = res->get_header_value("Set-Cookie");
        if (row.ok) {
            // domain=tarvo.test lets the cookie reach the city hosts as well as the main one.
            CHECK(
                std::regex_search(cookie, std::regex("^sid=[0-9a-f]+; path=/; domain=tarvo.test$")),
                "session cookie for the whole game domain: " + cookie);
            CHECK(contains(res->body, "<frame name=\"main\" src=\"main.pl\">"), "frame main");
            CHECK(contains(res->body, "<frame name=\"online\" src=\"ch.pl?online=1&n=&\">"),
                  "frame online");
            // sessions must grow by exactly one with each accepted login.
            CHECK(after && after->online && after->sessions == before->sessions + 1,
                  "character online with one more session");
        } else {
            CHECK(cookie.empty(), "no cookie for a failed login");
            CHECK(contains(res->body, cp("Неверный логин или пароль")), "error text");
            CHECK(!contains(res->body, "<frameset"), "no game page");
            CHECK(after && after->sessions == before->sessions, "no session opened");
        }
        // The charset is checked on refused logins as well as accepted ones.
        CHECK(res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
    }
}

void testPagesNeedSession(const World& w) {
    struct Row {
        std::string host, method, target, body, cookie;
    };
    // Every row lacks a valid session, either with no cookie at all or with a sid the test wrote
    // itself; the rows cover main and city hosts, GET and POST.
    const std::vector<Row> rows = {
        {"www.tarvo.test", "GET", "/main.pl", "", ""},
        {"ysmercity.tarvo.test", "GET", "/city.pl?level100=5", "", ""},
        {"krallcity.tarvo.test", "POST", "/city.pl", "setch=799&level1=5", ""},
        {"bruvikcity.tarvo.test", "POST", "/battle.pl", "battle=7", ""},
        {"www.tarvo.test", "GET", "/ch.pl?online=1&n=&42", "", "sid=0123456789abcdef"},
    };
    for (const auto& row : rows) {
        g_case = "no session: " + row.method + " " + row.host + row.target;
        auto cli = proxied(w, row.host);
        httplib::Headers headers;
        if (!row.cookie.empty())
            headers.emplace("Cookie", row.cookie);
        auto res = row.method == "GET" ? cli.Get(row.target, headers)
                                       : cli.Post(row.target, headers, row.body,
                                                  "application/x-www-form-urlencoded");
        // A missing session still gets status 200; the refusal is only in the text of the page.
        CHECK(res && res->status == 200, "answers 200");
        CHECK(res && contains(res->body, cp("Вы не авторизованы")), "says not logged in");
    }
}

// The entry page and the login are the main server's alone; every other page of the game is
// on the main server and each city server alike.
void testPagesByKindOfHost(const World& w) {
    const std::vector<std::string> cities = {"ysmercity.tarvo.test", "krallcity.tarvo.test",
                                             "bruvikcity.tarvo.test"};
    struct Row {
        std::string method, target;
        bool mainOnly;
    };
    const std::vector<Row> rows = {
        {"GET", "/", true},
        {"GET", "/index.html", true},
        {"POST", "/enter.pl", true},
        {"GET", "/i/main.css", false},
        {"GET", "/city.pl", false},
        {"POST", "/city.pl", false},
        {"GET", "/main.pl", false},
        {"POST", "/main.pl", false},
        {"GET", "/battle.pl", false},
        {"POST", "/battle.pl", false},
        {"GET", "/ch.pl?online=1", false},
        {"GET", "/inf.pl?login=demo", false},
        {"GET", "/logs.pl?log=b1", false},
        {"GET", "/forum/", false},
    };
    // Each path is tried on the main host and on every city host. (status == 404) != served means
    // a served page may carry any status but 404, a "not logged in" 200 included, while a refused
    // one must be exactly 404.
    for (const auto& row : rows) {
        for (const std::string& host :
             {std::string("www.tarvo.test"), cities[0], cities[1], cities[2]}) {
            g_case = "pages by host: " + row.method + " " + host + row.target;
            auto cli = proxied(w, host);
            auto res = row.method == "GET"
                           ? cli.Get(row.target)
                           : cli.Post(row.target, "", "application/x-www-form-urlencoded");
            const bool served = host == "www.tarvo.test" || !row.mainOnly;
            CHECK(res && (res->status == 404) != served, served ? "served" : "not found");
        }
    }
}

void testMoves(const World& w) {
    g_case = "moves: login";
    const std::string sid = logIn(w, "Тестер", "test123");
    CHECK(!sid.empty(), "logged in");
    struct Step {
        std::string host, method, target, body;
        int room;
        std::string roomName;
        // An empty refusal means the move must succeed.
        std::string refusal; // what the page says when the move is refused
    };
    // One walk through the building and the streets, every step checked.
    const std::vector<Step> walk = {
        {"www.tarvo.test", "POST", "/city.pl", "setch=799&level1=1306", 1, "Новички 1", ""},
        {"www.tarvo.test", "POST", "/city.pl", "setch=799&level5=88", 5, "Зал войнов 1", ""},
        {"www.tarvo.test", "POST", "/city.pl", "setch=799&level9=3", 5, "Зал войнов 1",
         "Отсюда в локацию 9 не пройти"},
        {"ysmercity.tarvo.test", "GET", "/city.pl?level100=1333927249", "", 100, "Центральная пл.",
         ""},
        {"ysmercity.tarvo.test", "GET", "/city.pl?level107=0", "", 107, "Страшилкин str.", ""},
        {"ysmercity.tarvo.test", "GET", "/city.pl?level109=12", "", 109, "Башня смерти", ""},
        {"ysmercity.tarvo.test", "GET", "/city.pl?level102=12", "", 109, "Башня смерти",
         "Отсюда в локацию 102 не пройти"},
        {"ysmercity.tarvo.test", "GET", "/city.pl?level42=12", "", 109, "Башня смерти",
         "Локации 42 нет"},
        {"krallcity.tarvo.test", "POST", "/main.pl", "setch=190&level100=931", 100,
         "Центральная пл.", ""},
        {"krallcity.tarvo.test", "GET", "/city.pl?level50=4", "", 50, "Секретка", ""},
    };
    // The target room is the number in the parameter's name: "level5=88" asks for room 5, and the
    // values vary without changing the expected rooms. Steps 3, 7 and 8 are refused or unknown and
    // leave the room as it was.
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const Step& s = walk[i];
        g_case = "move " + std::to_string(i + 1) + ": " + s.method + " " + s.target + " " + s.body;
        auto cli = proxied(w, s.host);
        auto res = s.method == "GET" ? cli.Get(s.target, withSession(sid))
                                     : cli.Post(s.target, withSession(sid), s.body,
                                                "application/x-www-form-urlencoded");
        CHECK(res && res->status == 200, "answers 200");
        if (!res)
            continue;
        // The room line is compared as 1251 bytes of the raw body.
        const std::string where =
            cp("<b>" + s.roomName + "</b> (локация " + std::to_string(s.room) + ")");
        CHECK(contains(res->body, where), "room page shows " + s.roomName);
        // A successful move must show neither refusal phrase.
        if (s.refusal.empty())
            CHECK(!contains(res->body, cp("не пройти")) && !contains(res->body, cp("Локации")),
                  "no refusal on the page");
        else
            CHECK(contains(res->body, cp(s.refusal)), "page says: " + s.refusal);
        // The world's state must agree with the page; -1 stands in the message when no state came
        // back.
        const auto st = stateOf(w, "Тестер");
        CHECK(st && st->room == s.room, "world state room " + std::to_string(st ? st->room : -1));
    }
}

void testMainViewTop(const World& w) {
    const std::string sid = logIn(w, "demo", "demo");
    // back is "Вернуться" in 1251 bytes.
    const std::string back = cp("Вернуться");
    struct Row {
        std::string name, method, targetOrBody;
        bool understood;
    };
    // The world reads the query as 1251, so the UTF-8 form is an unknown command, while a request
    // with no top is no command and draws no complaint.
    const std::vector<Row> rows = {
        {"percent-encoded 1251", "GET", "/main.pl?top=" + percentAll(back), true},
        {"raw 1251 bytes", "GET", "/main.pl?top=" + back, true},
        {"percent-encoded UTF-8", "GET", "/main.pl?top=" + percentAll("Вернуться"), false},
        {"no query", "GET", "/main.pl", true},
        {"post of raw 1251", "POST", "top=" + back, true},
    };
    for (const auto& row : rows) {
        g_case = "main.pl: " + row.name;
        auto cli = proxied(w, "bruvikcity.tarvo.test");
        auto res = row.method == "GET" ? cli.Get(row.targetOrBody, withSession(sid))
                                       : cli.Post("/main.pl", withSession(sid), row.targetOrBody,
                                                  "application/x-www-form-urlencoded");
        // Every answer, understood or not, is the main view.
        CHECK(res && contains(res->body, cp("Вы находитесь:")), "main view");
        CHECK(res && contains(res->body, cp("Неизвестная команда")) != row.understood,
              row.understood ? "command understood" : "command not understood");
    }

    g_case = "caching";
    // The caching check runs on the main host: a GET page carries max-age=600, a POST answer no
    // Cache-Control header at all.
    auto get = proxied(w, "www.tarvo.test").Get("/main.pl", withSession(sid));
    auto post =
        proxied(w, "www.tarvo.test")
            .Post("/battle.pl", withSession(sid), "battle=5", "application/x-www-form-urlencoded");
    CHECK(get && get->get_header_value("Cache-Control") == "max-age=600",
          "GET pages may be cached");
    CHECK(post && !post->has_header("Cache-Control"), "POST answers carry no caching");
    // Outside a battle the POST answer is still the battle page, saying "Вы не в бою".
    CHECK(post && contains(post->body, cp("Вы не в бою")), "battle page");
}

void testChat(const World& w) {
    g_case = "chat: login";
    const std::string sid = logIn(w, "Вася", "vasya");
    CHECK(!sid.empty(), "logged in");
    // Clearing first lets expectedCount start at 0 and rise by exactly one line per row.
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    struct Row {
        std::string name, host, query;
        bool session;
        std::string color, text; // as recorded, UTF-8
    };
    // 101 '+' make a long trailing blank run, which the world must strip; none of the expected
    // texts ends in blanks.
    const std::string pluses101(101, '+');
    // Inner '+' becomes a blank and trailing ones are dropped: "Здравствуй"+"мир"+++ records
    // "Здравствуй мир". A "%2B" is a literal '+' and survives at the end, "1+1+". The last row has
    // no session and still records a line, with an empty login.
    const std::vector<Row> rows = {
        {"Cyrillic as %XX of 1251", "www.tarvo.test",
         "color=Orange&sys=&om=&lid=&text=" + percentAll(cp("Привет всем, ё!")) + "+", true,
         "Orange", "Привет всем, ё!"},
        {"raw 1251 bytes, '+' a blank", "ysmercity.tarvo.test",
         "color=Navy&sys=&om=&lid=&text=" + cp("Здравствуй") + "+" + cp("мир") + "+++", true,
         "Navy", "Здравствуй мир"},
        {"escaped & # + = % arrive whole", "www.tarvo.test",
         "color=Black&sys=&om=&lid=&text=a%26b%23c%2Bd%3De%25f+g" + pluses101, true, "Black",
         "a&b#c+d=e%f g"},
        {"escaped '+' at the end stays", "www.tarvo.test",
         "color=Black&sys=&om=&lid=&text=1%2B1%2B" + pluses101, true, "Black", "1+1+"},
        {"empty text", "www.tarvo.test", "color=&sys=&om=&lid=&text=+", true, "", ""},
        {"no trailing run", "krallcity.tarvo.test",
         "color=Teal&sys=&om=&lid=&text=" + cp("бой") + "%20" + cp("идёт"), true, "Teal",
         "бой идёт"},
        {"markup and quotes as text", "www.tarvo.test",
         "color=%22Red%3E&sys=&om=&lid=&text=%3Cscript%3Ex%3C/script%3E+%22q%22++", true, "\"Red>",
         "<script>x</script> \"q\""},
        {"no session: empty login", "www.tarvo.test",
         "color=Gray&sys=&om=&lid=&text=" + cp("кто") + "++", false, "Gray", "кто"},
    };
    std::uint64_t lastSeq = 0;
    std::size_t expectedCount = 0;
    for (const auto& row : rows) {
        g_case = "chat: " + row.name;
        auto res =
            proxied(w, row.host)
                .Get("/ch.pl?" + row.query, row.session ? withSession(sid) : httplib::Headers{});
        CHECK(res && res->status == 200, "answers 200");
        // Without a session the answer says not logged in, yet the line is still recorded.
        CHECK(res && contains(res->body, cp("Вы не авторизованы")) != row.session,
              row.session ? "the chat frame" : "not logged in");
        const auto entries = chatEntries(w);
        // expectedCount rises before the comparison, so entries are always compared with the
        // number of rows sent so far, even after a failed row.
        CHECK(entries.size() == ++expectedCount, "one more line");
        if (entries.size() != expectedCount)
            continue;
        const ChatEntry& e = entries.back();
        // The fields must come in the order login, host, colour, text, with quotes escaped: the
        // colour "Red> in quotes is expected as \"Red>.
        const std::string expected = "\"login\":" + jsonString(row.session ? "Вася" : "") +
                                     ",\"host\":" + jsonString(row.host) +
                                     ",\"color\":" + jsonString(row.color) +
                                     ",\"text\":" + jsonString(row.text) + "}";
        CHECK(e.fields == expected, "recorded " + e.fields + ", wanted " + expected);
        // Sequence numbers must strictly increase, not merely differ.
        CHECK(e.seq > lastSeq, "sequence numbers grow");
        lastSeq = e.seq;
    }

    g_case = "chat: frame";
    // An online=1 request shows the frame and must not record a line.
    auto frame = proxied(w, "www.tarvo.test").Get("/ch.pl?online=1&n=&77", withSession(sid));
    CHECK(chatEntries(w).size() == expectedCount, "the chat frame records no line");
    // A frame shows only lines sent to its own host: the main host's frame has Вася's greeting but
    // not the line sent to ysmercity.
    CHECK(frame && contains(frame->body, cp("<b>Вася</b>: Привет всем, ё!</font>")),
          "the frame shows a line sent to its host");
    // '&' from the text appears as "&amp;", while '#', '+', '=' and '%' appear as they are.
    CHECK(frame && contains(frame->body, cp("</b>: a&amp;b#c+d=e%f g</font>")),
          "text is escaped for HTML");
    CHECK(frame && contains(frame->body, "<font color=\"&quot;Red&gt;\">") &&
              !contains(frame->body, "<script>"),
          "hostile colour and text stay text");
    CHECK(frame && contains(frame->body, cp("Сейчас в игре")), "who is online");
    CHECK(frame && !contains(frame->body, cp("Здравствуй")), "another city's chat isn't shown");
    auto city = proxied(w, "ysmercity.tarvo.test").Get("/ch.pl?online=1&n=&78", withSession(sid));
    CHECK(city && contains(city->body, cp("Здравствуй мир")), "the city's frame shows its own");

    g_case = "chat: clear";
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    CHECK(chatEntries(w).empty(), "clear empties the chat");
    auto body = direct(w).Get("/__world/chat");
    // Even empty, the chat answer is JSON with a lines array.
    CHECK(body && body->get_header_value("Content-Type") == "application/json" &&
              contains(body->body, "{\"lines\":["),
          "an empty list is still JSON");
    // A query without sys, om or lid still records a line.
    proxied(w, "www.tarvo.test").Get("/ch.pl?color=&text=after", withSession(sid));
    const auto after = chatEntries(w);
    // After a clear, sequence numbers go on above the last one given out before it, instead of
    // starting again.
    CHECK(after.size() == 1 && after[0].seq > lastSeq, "sequence numbers go on after a clear");
    auto post = direct(w).Post("/__world/chat");
    CHECK(post && post->status == 405, "chat wants GET");
}

void testCharacterInfo(const World& w) {
    g_case = "inf.pl: setup";
    // Fixing both flags first settles the "Статус" text each card must show.
    CHECK(setOnline(w, "Вася", true) && setOnline(w, "Ёжик в тумане", false), "online flags set");
    // The control address takes the login as percent-encoded UTF-8, while the game pages take
    // 1251.
    CHECK(direct(w).Post("/__world/set?login=" + percentAll("Ёжик в тумане") + "&room=5"),
          "room set");
    struct Row {
        std::string name, host, login; // login: the query value as sent
        std::string title;             // UTF-8, after "Информация о "
        bool found;
    };
    // login is the raw query value and title the text expected after "Информация о ". For markup
    // the title stays escaped: "%3Cb%3Ex%26" decodes to "<b>x&" and is shown as "&lt;b&gt;x&amp;".
    const std::vector<Row> rows = {
        {"known, raw 1251", "www.tarvo.test", cp("Вася"), "Вася", true},
        {"Cyrillic as %XX, '+' a blank", "krallcity.tarvo.test",
         percentAll(cp("Ёжик")) + "+" + percentAll(cp("в тумане")), "Ёжик в тумане", true},
        {"Latin on a city server", "bruvikcity.tarvo.test", "demo", "demo", true},
        {"unknown", "www.tarvo.test", cp("Петя"), "Петя", false},
        {"case matters", "ysmercity.tarvo.test", "Demo", "Demo", false},
        {"empty", "www.tarvo.test", "", "", false},
        {"markup stays text", "www.tarvo.test", "%3Cb%3Ex%26", "&lt;b&gt;x&amp;", false},
    };
    for (const auto& row : rows) {
        g_case = "inf.pl: " + row.name;
        auto res = proxied(w, row.host).Get("/inf.pl?login=" + row.login);
        // No cookie is sent, so the info page must answer anyone.
        CHECK(res && res->status == 200, "answers 200 without a session");
        if (!res)
            continue;
        CHECK(titleOf(res->body) == cp("Информация о " + row.title), "title " + titleOf(res->body));
        CHECK(contains(res->body, cp("не найден")) != row.found,
              row.found ? "the character's card" : "says not found");
        CHECK(contains(res->body, cp("<a href=\"/forum/\" target=_blank id=newwin>Форум</a>")),
              "a link that opens a new window");
        CHECK(contains(res->body,
                       cp("<button id=scriptwin "
                          "onclick=\"window.open('/forum/?from=script')\">Форум</button>")),
              "a script that opens a window");
        // A not-found page is checked only for its title and links.
        if (!row.found)
            continue;
        // The state is looked up by title, the login in UTF-8.
        const auto st = stateOf(w, row.title);
        CHECK(st.has_value(), "state known");
        if (!st)
            continue;
        // Every level is still 0 here; testBattles sets Вася's to 7 later.
        CHECK(contains(res->body, cp("<b>" + row.title + "</b> [0]")), "name and level");
        CHECK(contains(res->body, cp("(локация " + std::to_string(st->room) + ")")), "room");
        CHECK(contains(res->body, cp(st->online ? "Статус:<td>в игре" : "Статус:<td>не в игре")),
              "online as the world has it");
        // Each worn name must be found at or after the previous one's position, so the card must
        // list items in the state's slot order.
        std::size_t at = 0;
        for (const auto& [slot, name] : st->worn) {
            const auto next = res->body.find(cp(name + "</a>"), at);
            CHECK(next != std::string::npos, "worn " + name + " listed in slot order");
            at = next == std::string::npos ? at : next;
        }
    }
}

void testCharacterCards(const World& w) {
    struct Row {
        std::string login;
        // mani, mf_krit, mf_pro_krit, mf_uv, mf_pro_uv, br_gol, br_korp, br_nog, um_knife,
        // um_axe, um_dubina, um_asword, pov_min, pov_max, art, si_min, si_max
        std::vector<long long> numbers;
        std::vector<std::string> rings;
    };
    // Starting equipment: helmet1 (15, head 2), sword1 (40, strike 2-5, swords 1, crit 5),
    // armor1 (25, body 3, legs 1), ring1 (its picture only); plus each one's own values.
    // Knight also wears amulet1 (500, artefact, crit 10, dodge 10) and ringysmer.
    const std::vector<Row> rows = {
        {"Вася", {80, 5, 0, 0, 0, 2, 3, 1, 0, 0, 0, 3, 5, 8, 0, 0, 0}, {"i/ring1.gif"}},
        {"Тестер", {80, 8, 0, 0, 0, 2, 3, 1, 1, 0, 0, 1, 7, 10, 0, 0, 0}, {"i/ring1.gif"}},
        {"Ёжик в тумане", {80, 5, -3, 7, 0, 2, 3, 1, 0, 0, 2, 1, 4, 7, 0, 0, 0}, {"i/ring1.gif"}},
        {"demo", {80, 5, 0, 0, 2, 2, 3, 1, 0, 3, 0, 1, 6, 9, 0, 0, 0}, {"i/ring1.gif"}},
        {"Knight",
         {580, 27, 4, 10, 0, 2, 3, 1, 0, 0, 0, 6, 10, 13, 1, 0, 0},
         {"i/ring1.gif", "i/ringysmer.gif"}},
    };
    // Worked numbers: Вася's mani 80 is 15 + 40 + 25 from helmet1, sword1 and armor1, and Knight's
    // 580 adds amulet1's 500. Тестер's pov 7-10 is 5 of its own plus sword1's strike of 2-5.
    for (const auto& row : rows) {
        g_case = "card of " + row.login;
        checkCard(w, row.login, row.numbers, row.rings);
    }

    // After dressing, mani 243 is 60 for helmet2, 40 for sword1, 25 for armor1, 80 for shield2, 20
    // for boots1 and 18 for gloves1. br_korp 7 is armor1's 3 plus shield2's 4, and br_nog 4 is
    // armor1's 1 plus boots1's 3.
    g_case = "card after dressing";
    const std::string sid = logIn(w, "Тестер", "test123");
    // The inventory page is read again for each id, because every put-on changes the rows, and
    // every row with that id is put on.
    for (const char* id : {"helmet2", "shield2", "boots1", "gloves1", "ring2"}) {
        const BackpackPage page = getBackpackPage(w, sid, "/main.pl?edit=1&1");
        for (const auto& r : page.read.rows) {
            if (r.id == id)
                getBackpackPage(w, sid, "/main.pl?set=" + r.id + "&n=" + r.n + "&tmp=1&2");
        }
    }
    // helmet2 (60, head 5, against dodge 3) for helmet1, shield2 (80, body 4, against crit
    // 10), boots1 (20, legs 3, dodge 5), gloves1 (18, strike +1/+2, knives 1), ring2.
    checkCard(w, "Тестер", {243, 8, 10, 5, 3, 5, 7, 4, 2, 0, 0, 1, 7, 10, 0, 1, 2},
              {"i/ring1.gif", "i/ring2.gif"});
    // With everything off, only the character's own values remain: mf_krit falls from 8 to 3
    // without sword1's 5, pov falls to 5-5, and no ring picture is left.
    getBackpackPage(w, sid, "/main.pl?setdown=all");
    checkCard(w, "Тестер", {0, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 5, 0, 0, 0}, {});

    g_case = "card pictures";
    // Only names ending in ".gif" with a non-empty stem under /i/ are served; a bare ".gif",
    // another extension or a path outside /i/ gets 404.
    for (const auto& [host, path, status] : std::vector<std::tuple<std::string, std::string, int>>{
             {"www.tarvo.test", "/i/items/helmet1.gif", 200},
             {"krallcity.tarvo.test", "/i/ring1.gif", 200},
             {"www.tarvo.test", "/i/.gif", 404},
             {"www.tarvo.test", "/i/ring1.png", 404},
             {"www.tarvo.test", "/ring1.gif", 404}}) {
        auto res = proxied(w, host).Get(path);
        CHECK(res && res->status == status, host + path);
        if (res && status == 200)
            CHECK(res->get_header_value("Content-Type") == "image/gif" &&
                      res->body.rfind("GIF89a", 0) == 0,
                  "a GIF: " + path);
    }
}

void testBattles(const World& w) {
    g_case = "battle: setup";
    // demo joins b1700 without a team and is then listed on Вася's side. The empty battle value
    // takes Тестер out of any battle.
    CHECK(setWorld(w, "Вася", "&battle=b1700&team=1&level=7") &&
              setWorld(w, "demo", "&battle=b1700") &&
              setWorld(w, "Knight", "&battle=b1700&team=2") &&
              setWorld(w, "Ёжик в тумане", "&battle=c99&team=1&kind=chaos") &&
              setWorld(w, "Тестер", "&battle="),
          "battles set");
    const auto vasya = stateOf(w, "Вася");
    CHECK(vasya && vasya->battle == "b1700" && vasya->team == 1 && vasya->level == 7,
          "the state shows the battle");

    struct Row {
        std::string name, login, host;
        std::optional<std::string> ref; // none: "Вы не в бою!"
        std::vector<std::string> list1, list2;
        bool chaos = false;
    };
    const std::vector<Row> rows = {
        {"first team",
         "Вася",
         "www.tarvo.test",
         "logs.pl?log=b1700",
         {"Knight [0]"},
         {"Вася [7]", "demo [0]"}},
        {"second team, on a city server",
         "Knight",
         "ysmercity.tarvo.test",
         "logs.pl?log=b1700",
         {"Knight [0]"},
         {"Вася [7]", "demo [0]"}},
        {"a free-for-all, nobody on the other side",
         "Ёжик в тумане",
         "bruvikcity.tarvo.test",
         "logs.pl?log=c99",
         {},
         {"Ёжик в тумане [0]"},
         true},
        {"not in a battle", "Тестер", "www.tarvo.test", std::nullopt, {}, {}},
        {"no such character", "Никто", "www.tarvo.test", std::nullopt, {}, {}},
    };
    for (const auto& row : rows) {
        g_case = "battle: " + row.name;
        const CardPage card = getCard(w, row.login, row.host);
        // The address is read from the raw 1251 source, as the battle chat reads it.
        const auto ref = battleLogRef(card.source);
        // Comparing the optionals requires both to be empty or both to hold equal strings.
        CHECK(ref == row.ref, "log address " + ref.value_or("(none)"));
        if (!ref || !row.ref)
            continue;
        // The log address is relative, so a '/' goes in front; no session is sent.
        auto log = proxied(w, row.host).Get("/" + *ref);
        CHECK(log && log->status == 200, "the log answers without a session");
        if (!log)
            continue;
        const auto teams = readBattleTeams(log->body);
        CHECK(teams && teams->list1 == row.list1 && teams->list2 == row.list2, "teams as read");
        // A team fight opens with "бросили вызов друг другу" and a free-for-all with "dsc>(Бой";
        // exactly one of them must appear.
        CHECK(contains(log->body, cp("dsc>(Бой")) == row.chaos &&
                  contains(log->body, cp("бросили вызов друг другу")) == !row.chaos,
              "the log's opening");
        // substr(12) drops "logs.pl?log=", 12 characters, leaving for example "b1700". The
        // analyser's team 1 is list2 and its team 2 is list1, so for b1700 it must show "Команда 1
        // (2" and "Команда 2 (1".
        auto analysis = proxied(w, row.host).Get("/logs.pl?analiz=" + ref->substr(12) + "&x=1");
        CHECK(analysis && titleOf(analysis->body) == cp("Анализатор боя") &&
                  contains(analysis->body, cp("Команда 1 (" + std::to_string(row.list2.size()))) &&
                  contains(analysis->body, cp("Команда 2 (" + std::to_string(row.list1.size()))),
              "the game's own analyser counts the teams");
        CHECK(analysis && !contains(analysis->body, cp("Тип боя")),
              "the analyser isn't read as a log");
    }

    g_case = "battle: logs nobody fights under";
    for (const std::string& query :
         {std::string("log=nobody"), std::string("log="), std::string("analiz=%3Cb%3E"),
          std::string(""), std::string("log=%00%FF&log=b1700"), std::string(9000, 'x')}) {
        auto res = proxied(w, "www.tarvo.test").Get("/logs.pl?" + query);
        CHECK(res && (res->status == 200 || res->status == 414), "answers: " + query.substr(0, 40));
        // A 414 needs no body check. A 200 must show no battle log, even with the valid second
        // log=, and must not reflect the query as <b> markup.
        CHECK(res && (res->status != 200 ||
                      (!contains(res->body, cp("Тип боя")) && !contains(res->body, "<b>"))),
              "no log, and nothing of the query as markup: " + query.substr(0, 40));
    }

    g_case = "battle: battle.pl";
    // Knight is in b1700 on team 2, which the battle page must name.
    const std::string sid = logIn(w, "Knight", "sword%26shield%3D1");
    auto page = proxied(w, "www.tarvo.test").Get("/battle.pl", withSession(sid));
    CHECK(page && contains(page->body, cp("Вы в бою, команда 2")) &&
              contains(page->body, "logs.pl?log=b1700"),
          "the battle page shows the battle");

    g_case = "battle: bad settings";
    // Each bad setting must be answered 400 and leave demo's state equal to before. The cases
    // include a blank or markup in the id, 33 characters, team 3, a team without a battle, an
    // unknown kind, a kind without a battle, and levels of 100, -1 and x.
    const auto before = stateOf(w, "demo");
    for (const std::string& fields :
         {std::string("&battle=a%20b"), std::string("&battle=%3Cx%3E"),
          std::string("&battle=") + std::string(33, '1'), std::string("&battle=b1&team=3"),
          std::string("&team=2"), std::string("&battle=&team=1"),
          std::string("&battle=b1&kind=war"), std::string("&kind=chaos"), std::string("&level=100"),
          std::string("&level=-1"), std::string("&level=x")}) {
        CHECK(setWorld(w, "demo", fields, 400), "refused: " + fields);
        const auto after = stateOf(w, "demo");
        CHECK(before && after && after->json == before->json, "nothing changed: " + fields);
    }

    g_case = "battle: leaving";
    // battle= with level=0 takes every fighter out and resets the level set at the start of the
    // test.
    for (const char* login : {"Вася", "demo", "Knight", "Ёжик в тумане"})
        CHECK(setWorld(w, login, "&battle=&level=0"), std::string("left: ") + login);
    CHECK(!battleLogRef(getCard(w, "Knight").source), "the card no longer links a battle");
    auto gone = proxied(w, "www.tarvo.test").Get("/logs.pl?log=b1700");
    // Once nobody fights under it, the log page no longer holds "Тип боя", so no teams can be read
    // from it.
    CHECK(gone && !readBattleTeams(gone->body), "a log nobody fights under has no battle type");
}

void testCityForums(const World& w) {
    // The main host serves Халден's forum. Each forum must answer without a session and name its
    // city in 1251.
    const std::vector<std::pair<std::string, std::string>> cities = {
        {"www.tarvo.test", "Халден"},
        {"ysmercity.tarvo.test", "Исмер"},
        {"krallcity.tarvo.test", "Кралл"},
        {"bruvikcity.tarvo.test", "Брувик"},
    };
    for (const auto& [host, city] : cities) {
        g_case = "forum of " + host;
        auto res = proxied(w, host).Get("/forum/?from=script");
        CHECK(res && res->status == 200, "answers 200 without a session");
        CHECK(res && titleOf(res->body) == cp("Форум города " + city), "title names the city");
        CHECK(res && res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
    }
}

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    // All tests share one World, so each later test sees the state earlier ones left;
    // testCharacterInfo, which expects level 0, runs before testBattles sets Вася's level to 7.
    World w;
    testLogin(w);
    testPagesNeedSession(w);
    testPagesByKindOfHost(w);
    testMoves(w);
    testMainViewTop(w);
    testChat(w);
    testCharacterInfo(w);
    testCharacterCards(w);
    testBattles(w);
    testCityForums(w);
    return finish();
}
