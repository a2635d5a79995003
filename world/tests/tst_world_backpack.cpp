// The backpack and dressing pages of the game's main site, read in the text form the client
// captures them in.
#include "worldtest.h"

using namespace worldtest;

namespace {

// What the client reads off the page must be what the world holds: every
// item that can be put on, in order, up to 25; the weight; and a block per
// item.
void checkPageMatchesState(const BackpackPage& page, const CharacterState& st) {
    // The page must be a real answer and one the client's reader took for a backpack page; read
    // holds what the client parsed, captured holds its text form.
    CHECK(page.status == 200, "answers 200");
    CHECK(page.read.isBackpack, "a backpack page");
    // fostered is set when the capture had to move text out of a table, so such a page would lay
    // out differently in the client than the world meant.
    CHECK(!page.captured.fostered, "no text strayed out of a table");
    // The weight sums every item, wearable or not, while only wearable items become rows: items of
    // weight 3 and 5 with one of them wearable give "8/40" and a single row.
    int weight = 0;
    std::vector<BackpackItem> wearable;
    for (const auto& item : st.backpack) {
        weight += item.weight;
        if (item.wearable)
            wearable.push_back(item);
    }
    // The capacity part is fixed at 40 here, so the world's page must print exactly that suffix
    // after the sum.
    CHECK(page.read.weight == std::to_string(weight) + "/40", "weight text " + page.read.weight);
    // Rows stop at 25. A backpack with 40 wearable items, as testGeneratedBackpack builds, must
    // show 25 rows, and one with 3 must show 3.
    const std::size_t shown = std::min<std::size_t>(wearable.size(), 25);
    CHECK(page.read.rows.size() == shown,
          "rows read: " + std::to_string(page.read.rows.size()) + " of " + std::to_string(shown));
    // Only the rows both sides have are compared, so a count mismatch, already reported above,
    // can't index past either vector.
    for (std::size_t i = 0; i < std::min(shown, page.read.rows.size()); ++i) {
        const auto& row = page.read.rows[i];
        const auto& item = wearable[i];
        std::string name = item.name; // the text form writes '&' as "&amp;"
        // The search restarts at at+5, just past the inserted "&amp;", so its own '&' is never
        // replaced again: "Рыцарь & Дракон" becomes "Рыцарь &amp; Дракон", with one replacement.
        for (auto at = name.find('&'); at != std::string::npos; at = name.find('&', at + 5))
            name.replace(at, 1, "&amp;");
        // Rows must follow backpack order: row i matches the i-th wearable item by id, by n and by
        // escaped name.
        CHECK(row.id == item.id && row.n == item.n && row.name == name,
              "row " + std::to_string(i + 1) + ": " + row.id + " " + row.n + " " + row.name);
    }
    const std::string& t = page.captured.text;
    // The list starts at this marker. The weight heading must appear exactly once and before it; a
    // missing marker already fails the count of one.
    const auto list = t.find("<!--Рюкзак-->");
    CHECK(occurrences(t, "<!--Рюкзак-->") == 1 && occurrences(t, "Рюкзак (масса:") == 1 &&
              t.find("Рюкзак (масса:") < list,
          "one weight heading, ahead of the one list marker");
    // Without the marker there is no list to count in, and the failed check above is the only
    // report.
    if (list != std::string::npos) {
        // Everything from the marker to the end of the text is counted, so blocks after the list
        // would count as well.
        const std::string items = t.substr(list);
        // Each item's block, wearable or not, ends in "</FONT><BR>", so the count must equal the
        // whole backpack size and not only the rows shown.
        CHECK(occurrences(items, "</FONT><BR>") == static_cast<int>(st.backpack.size()),
              "one block per item");
        // Put-on links are counted in the list and, below, in the whole text; when both equal the
        // wearable count, every such link lies inside the list.
        CHECK(occurrences(items, "надеть") == static_cast<int>(wearable.size()),
              "one put-on link per item that can be put on");
    }
    // This count is taken over all wearable items, not the 25 shown rows, so the page links every
    // wearable item even when it lists fewer rows.
    CHECK(occurrences(t, "надеть") == static_cast<int>(wearable.size()),
          "no other put-on link on the page");
}

// The names come in the world's order, so a step's expected list also checks where an item went
// back in: a helmet that is taken off joins the end of the backpack.
std::vector<std::string> namesOf(const std::vector<BackpackItem>& items) {
    std::vector<std::string> names;
    for (const auto& i : items)
        names.push_back(i.name);
    return names;
}

using Worn = std::vector<std::pair<std::string, std::string>>;

// The capture used by the backpack tests, checked on a small page whose text
// form is known, so a fault there can't hide a page's.
void testTextFormOfAKnownPage() {
    g_case = "text form: known page";
    // The source holds what the capture must normalise: lower-case tags, quoted plain attribute
    // values, a colour in upper case, whitespace between cells, a run of blanks, a bare '&' and
    // unclosed <p> elements.
    const std::string source =
        "<html><body>"
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
        " <tr>\n"
        "  <td valign=\"TOP\"><a href=\"/encicl/object/?id=1&amp;p=2\" "
        "target=\"_blank\"><b>Щит</b></a></td>\n"
        "  <td valign=top nowrap><font color=\"#FF0000\">x</font><br></td>\n"
        " </tr>\n"
        "</table>\n"
        "<br>\n"
        "<hr>\n"
        "<!--шлем-->\n"
        "<p class=\"note\">Информация о   \"A\" & B\n"
        "<p>end</body></html>";
    // cp turns the UTF-8 literal into the 1251 bytes the game serves, the form capture is given in
    // every test here.
    const auto captured = textform::capture(cp(source));
    // Expected: upper-case tag names, attribute names such as vAlign and cellSpacing, quotes
    // dropped from plain values, a TBODY added, the newlines inside the table gone, some newlines
    // kept as "\r\n", a run of blanks cut to one, '&' escaped and every <P> closed.
    const std::string expected =
        "<HTML><BODY><TABLE width=\"100%\" border=0 cellSpacing=0 cellPadding=0><TBODY><TR>"
        "<TD vAlign=top><A href=\"/encicl/object/?id=1&amp;p=2\" target=_blank><B>Щит</B></A>"
        "</TD><TD vAlign=top noWrap><FONT color=#ff0000>x</FONT><BR></TD></TR></TBODY></TABLE>"
        "<BR>\r\n<HR><!--шлем-->\r\n<P class=note>Информация о \"A\" &amp; B </P>\r\n"
        "<P>end</P></BODY></HTML>";
    // The capture is printed on failure, so the difference from the expected text can be read off
    // the message.
    CHECK(captured.text == expected, "captured as\n" + captured.text);
    CHECK(!captured.fostered, "nothing moved out of the table");
}

void testDressing(const World& w) {
    g_case = "dressing: login";
    const std::string login = "Ёжик в тумане";
    const std::string sid = logIn(w, login, "ёжик");
    CHECK(!sid.empty(), "logged in");
    const std::string helmet = "Шлем новичка", guardHelmet = "Шлем стражника",
                      elixir = "Эликсир жизни", shield = "Щит «Рыцарь & Дракон»",
                      boots = "Сапоги ходока", scroll = "Свиток телепорта", luck = "Кольцо удачи",
                      power = "Кольцо силы", gloves = "Перчатки бойца", sword = "Меч ученика",
                      jacket = "Кожаная куртка";

    // A request that starts with '/' is sent as it stands; any other request is an item id looked
    // up in the previous page. worn and backpack are the whole expected state after the step, and
    // note is text the page must contain.
    struct Step {
        std::string name, host;
        std::string request; // an address, or the identifier of an item the page offers
        std::string note;
        Worn worn;
        std::vector<std::string> backpack;
    };
    const std::string www = "www.tarvo.test";
    // One walk from the starting equipment, every step's state checked.
    // clang-format off
    const std::vector<Step> walk = {
        {"the inventory", www, "/main.pl?edit=1&611", "",
         {{"w9", helmet}, {"w3", sword}, {"w4", jacket}, {"w6", luck}},
         {guardHelmet, elixir, shield, boots, scroll, power, gloves}},
        {"put on a helmet over another", www, "helmet2", "Вы надели: " + guardHelmet,
         {{"w9", guardHelmet}, {"w3", sword}, {"w4", jacket}, {"w6", luck}},
         {elixir, shield, boots, scroll, power, gloves, helmet}},
        {"a ring goes to the next free ring slot", www, "ring2", "Вы надели: " + power,
         {{"w9", guardHelmet}, {"w3", sword}, {"w4", jacket}, {"w6", luck}, {"w7", power}},
         {elixir, shield, boots, scroll, gloves, helmet}},
        {"an item with '&' in its link", www, "shield2", "Вы надели: Щит «Рыцарь &amp; Дракон»",
         {{"w9", guardHelmet}, {"w10", shield}, {"w3", sword}, {"w4", jacket}, {"w6", luck},
          {"w7", power}},
         {elixir, boots, scroll, gloves, helmet}},
        {"take off the helmet", www, "/main.pl?setdown=w9&77", "Вы сняли: " + guardHelmet,
         {{"w10", shield}, {"w3", sword}, {"w4", jacket}, {"w6", luck}, {"w7", power}},
         {elixir, boots, scroll, gloves, helmet, guardHelmet}},
        {"take off an empty slot", www, "/main.pl?setdown=w9&78", "Ничего не надето: Шапка",
         {{"w10", shield}, {"w3", sword}, {"w4", jacket}, {"w6", luck}, {"w7", power}},
         {elixir, boots, scroll, gloves, helmet, guardHelmet}},
        {"take off everything", www, "/main.pl?setdown=all", "Вы сняли всё", {},
         {elixir, boots, scroll, gloves, helmet, guardHelmet, shield, sword, jacket, luck, power}},
        {"nothing left to take off", www, "/main.pl?setdown=all", "Ничего не надето", {},
         {elixir, boots, scroll, gloves, helmet, guardHelmet, shield, sword, jacket, luck, power}},
        {"put on from a city server", "krallcity.tarvo.test", "gloves1", "Вы надели: " + gloves,
         {{"w11", gloves}},
         {elixir, boots, scroll, helmet, guardHelmet, shield, sword, jacket, luck, power}},
    };
    // clang-format on
    BackpackPage last;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const Step& s = walk[i];
        g_case = "dressing " + std::to_string(i + 1) + ": " + s.name;
        std::string target = s.request;
        // The first step must be an address, because an id can only be looked up in a page that
        // has already been read.
        if (target.front() != '/') {
            // The client's put-on address: the row's stored part with the
            // cache-buster of reading time, then "&" and a click-time one.
            target.clear();
            // The lookup uses last, the page of the previous step, because an item's n is known
            // only from a page the client has read. If an id appeared in two rows, the later row
            // would win.
            for (const auto& row : last.read.rows) {
                if (row.id == s.request)
                    target = "/main.pl?set=" + row.id + "&n=" + row.n + "&tmp=4821&93";
            }
            CHECK(!target.empty(), "the page offers " + s.request);
            // When no address is found, no request is made and last stays the previous page, so
            // the next item step still looks in that page.
            if (target.empty())
                continue;
        }
        // Each answer becomes last even when its checks fail, so later steps look up their ids in
        // it.
        last = getBackpackPage(w, sid, target, s.host);
        const auto st = stateOf(w, login);
        CHECK(st.has_value(), "state");
        if (!st)
            continue;
        // The worn pairs are compared in order, so the state must list its slots as the walk gives
        // them, for example w9 before w10 before w3.
        CHECK(st->worn == s.worn, "worn after the step: " + st->json);
        CHECK(namesOf(st->backpack) == s.backpack, "backpack after the step: " + st->json);
        checkPageMatchesState(last, *st);
        // The note for the shield holds "&amp;", because the page escapes the '&' of the item's
        // name.
        CHECK(contains(last.captured.text, s.note), "the page says: " + s.note);
    }

    g_case = "dressing: requests are logged";
    // After the clear, the take-off must be the only request in the log, and its query must appear
    // there as sent, the "&5" included.
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    getBackpackPage(w, sid, "/main.pl?setdown=w11&5");
    const std::string log = logJson(w);
    CHECK(logEntryCount(log) == 1 &&
              contains(log, "\"path\":\"/main.pl\",\"query\":\"setdown=w11&5\""),
          "the take-off is in the request log");
}

void testDressingBadInput(const World& w) {
    g_case = "dressing bad input: login";
    const std::string login = "Knight";
    // The password is "sword&shield=1" with both special characters percent-encoded; testLogin
    // shows that the unescaped form is refused.
    const std::string session = logIn(w, login, "sword%26shield%3D1");
    CHECK(!session.empty(), "logged in");
    // before is read once. Each row must leave the state equal to it, so a change made by one row
    // also fails every row after it.
    const auto before = stateOf(w, login);
    CHECK(before.has_value(), "state");
    std::string elixirN;
    // The elixir's n is taken from the state, so that row is refused for the item being unwearable
    // and not for an unknown n. If no elixir1 is found, elixirN stays empty and the row becomes an
    // empty-n request.
    for (const auto& item : before ? before->backpack : std::vector<BackpackItem>{}) {
        if (item.id == "elixir1")
            elixirN = item.n;
    }
    struct Row {
        std::string name, target, note;
    };
    // 32 digits is more than any 64-bit integer holds, so both the n parsing and the slot parsing
    // meet a number too large.
    const std::string huge = "99999999999999999999999999999999";
    // Each row names an item or slot that doesn't exist or can't be used. The notes also require a
    // bad slot to be echoed decoded from 1251 ("шапка") or escaped ("&lt;b&gt;").
    const std::vector<Row> rows = {
        {"missing n", "/main.pl?set=helmet2&tmp=1&2", "Нет такого предмета"},
        {"empty n", "/main.pl?set=helmet2&n=&tmp=1", "Нет такого предмета"},
        {"unknown item", "/main.pl?set=nothing&n=1001&tmp=1", "Нет такого предмета"},
        {"huge n", "/main.pl?set=helmet2&n=" + huge + "&tmp=1", "Нет такого предмета"},
        {"negative n", "/main.pl?set=helmet2&n=-1&tmp=1", "Нет такого предмета"},
        {"empty set", "/main.pl?set=&n=", "Нет такого предмета"},
        {"another character's item", "/main.pl?set=helmet2&n=1005&tmp=1", "Нет такого предмета"},
        {"item that can't be put on", "/main.pl?set=elixir1&n=" + elixirN + "&tmp=1",
         "не надевается"},
        {"unknown slot", "/main.pl?setdown=w5&1", "Нет такого слота: w5"},
        {"slot without w", "/main.pl?setdown=9&1", "Нет такого слота"},
        {"upper-case W", "/main.pl?setdown=W9&1", "Нет такого слота"},
        {"bare w", "/main.pl?setdown=w&1", "Нет такого слота"},
        {"empty setdown", "/main.pl?setdown=&1", "Нет такого слота"},
        {"huge slot", "/main.pl?setdown=w" + huge + "&1", "Нет такого слота"},
        {"NUL after the slot", "/main.pl?setdown=w9%00&1", "Нет такого слота"},
        {"1251 bytes as the slot", "/main.pl?setdown=" + cp("шапка") + "&1",
         "Нет такого слота: шапка"},
        {"markup as the slot", "/main.pl?setdown=%3Cb%3E&1", "Нет такого слота: &lt;b&gt;"},
        {"all with a blank", "/main.pl?setdown=all%20", "Нет такого слота"},
        {"edit without a value", "/main.pl?edit", ""},
    };
    for (const auto& row : rows) {
        g_case = "dressing bad input: " + row.name;
        const BackpackPage page = getBackpackPage(w, session, row.target);
        // Refused requests still answer 200 with the backpack page, not with an error page.
        CHECK(page.status == 200 && page.read.isBackpack, "answers with the backpack page");
        // An empty note, as in the last row, is contained in any text, so that row checks only the
        // page and the state.
        CHECK(contains(page.captured.text, row.note), "the page says: " + row.note);
        const auto after = stateOf(w, login);
        CHECK(before && after && after->json == before->json, "nothing changed");
    }

    g_case = "dressing bad input: no session";
    // These requests carry no cookie. The third uses the same n as the "another character's item"
    // row above, and Вася's state is the one compared after them.
    const std::vector<std::string> targets = {"/main.pl?edit=1&1", "/main.pl?setdown=all",
                                              "/main.pl?set=helmet2&n=1005&tmp=1"};
    const auto vasya = stateOf(w, "Вася");
    for (const auto& target : targets) {
        auto res = proxied(w, "www.tarvo.test").Get(target);
        CHECK(res && contains(res->body, cp("Вы не авторизованы")), target + ": not logged in");
    }
    const auto vasyaAfter = stateOf(w, "Вася");
    CHECK(vasya && vasyaAfter && vasya->json == vasyaAfter->json, "nothing changed");

    g_case = "dressing bad input: raw request";
    // rawExchange sends the bytes as they stand: an absolute URL in the request line, '%' escapes
    // with no hex digits, and a bare setdown with no '='.
    const RawAnswer raw =
        rawExchange(w.port(), "GET http://www.tarvo.test/main.pl?set=%%%&n=%&setdown HTTP/1.1\r\n"
                              "Cookie: sid=" +
                                  session + "\r\nConnection: close\r\n\r\n");
    // Only the status is checked; the page must come back despite the garbled query.
    CHECK(raw.status == 200, "a garbled query still gets a page");
}

void testGeneratedBackpack(const World& w) {
    const std::string login = "demo";
    const std::string sid = logIn(w, login, "demo");
    // A row with status 400 expects the state to stay unchanged. pattern spells out the kinds of
    // only the first few items.
    struct Row {
        std::string name, query;
        int status;
        std::size_t items, wearable;
        std::string pattern; // 'w' can be put on, 'o' can't, for the first items
    };
    const std::vector<Row> rows = {
        {"thirty to put on", "backpack=30", 200, 30, 30, "wwwwwwwwww"},
        {"mixed", "backpack=3&junk=2", 200, 5, 3, "wowow"},
        {"more of the others", "backpack=1&junk=3", 200, 4, 1, "wooo"},
        {"only others", "junk=2", 200, 2, 0, "oo"},
        {"empty", "backpack=0", 200, 0, 0, ""},
        {"too many", "backpack=1001", 400, 0, 0, ""},
        {"huge", "backpack=99999999999999999999", 400, 0, 0, ""},
        {"negative", "backpack=-1", 400, 0, 0, ""},
        {"not a number", "junk=x", 400, 0, 0, ""},
        {"enough for the tests", "backpack=40&junk=1", 200, 41, 40, "wowwww"},
    };
    // previous follows the last accepted state, so a refused row is compared with the state the
    // accepted row before it left.
    std::optional<CharacterState> previous = stateOf(w, login);
    for (const auto& row : rows) {
        g_case = "generated backpack: " + row.name;
        // Each accepted query replaces the backpack and leaves worn items alone. backpack=3&junk=2
        // gives five items alternating, "wowow"; backpack=40&junk=1 places its one junk item
        // second, "wowwww".
        auto res = direct(w).Post("/__world/set?login=" + login + "&" + row.query);
        CHECK(res && res->status == row.status, "status");
        const auto st = stateOf(w, login);
        CHECK(st.has_value(), "state");
        if (!st || !previous)
            continue;
        if (row.status != 200) {
            CHECK(st->json == previous->json, "a refused request changes nothing");
            continue;
        }
        CHECK(st->worn == previous->worn, "worn items stay");
        CHECK(st->backpack.size() == row.items, "items: " + std::to_string(st->backpack.size()));
        std::size_t wearable = 0;
        std::string pattern;
        for (const auto& item : st->backpack) {
            // The bool adds 1 for a wearable item and 0 otherwise.
            wearable += item.wearable;
            // Only the first pattern.size() items are recorded, so "wooo" checks four items and ""
            // checks none.
            if (pattern.size() < row.pattern.size())
                pattern += item.wearable ? 'w' : 'o';
        }
        CHECK(wearable == row.wearable && pattern == row.pattern, "mix " + pattern);
        const BackpackPage page = getBackpackPage(w, sid, "/main.pl?edit=1&9");
        // Each accepted backpack is also checked through the page, which shows at most 25 rows but
        // a block and a weight for every item.
        checkPageMatchesState(page, *st);
        previous = st;
    }

    // The last row left 41 items, 40 of them wearable, so the page read here shows 25 rows.
    g_case = "generated backpack: every generated item can be put on";
    const auto st = stateOf(w, login);
    const BackpackPage page = getBackpackPage(w, sid, "/main.pl?edit=1&10");
    std::size_t worn = 0;
    for (const auto& row : page.read.rows) {
        // Every click uses n from the one page read before the loop. A put-on counts as worn when
        // no backpack item with that n is left afterwards.
        getBackpackPage(w, sid, "/main.pl?set=" + row.id + "&n=" + row.n + "&tmp=1&2");
        const auto now = stateOf(w, login);
        worn += now && std::none_of(now->backpack.begin(), now->backpack.end(),
                                    [&](const BackpackItem& i) { return i.n == row.n; });
    }
    // With 25 rows shown, worn must reach 25, and an empty page fails rather than passing with
    // zero.
    CHECK(!page.read.rows.empty() && worn == page.read.rows.size(),
          "each put-on leaves the backpack: " + std::to_string(worn));
    // st was read before any put-on, so it still holds all 41 items.
    CHECK(st && st->backpack.size() == 41, "the backpack before");
}

} // namespace

int main() {
    // With SIGPIPE ignored, a write to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // This runs before the World is built, because it needs only the capture.
    testTextFormOfAKnownPage();
    World w;
    testDressing(w);
    testDressingBadInput(w);
    testGeneratedBackpack(w);
    // finish's result becomes the exit status.
    return finish();
}
