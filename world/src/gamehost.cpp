#include "gamehost.h"

#include "chat.h"
#include "cp1251.h"
#include "pages.h"
#include "rooms.h"
#include "wire.h"

#include <array>
#include <optional>

namespace world {

namespace {

constexpr std::size_t kChatLinesShown = 50; // the frame shows the latest lines only

// Whether a page looks up the character of the session cookie, and whether
// it refuses a request without one.
enum class Login { None, Optional, Required };

struct Route {
    std::string_view method; // "GET" also answers HEAD
    std::string_view path;
    Login login;
    WorldResponse (*handler)(GameContext&, const WorldRequest&, Character*);
};

WorldResponse html(const std::string& utf8Page) {
    WorldResponse res;
    res.body = utf8ToCp1251(utf8Page);
    return res;
}

// Form fields of a post body, or of the query for everything else.
Fields formOf(const WorldRequest& req) {
    return parseForm(req.method == "POST" ? req.body : req.query);
}

// The location asked for by a "levelN" key; the key's value is a
// cache-buster and means nothing.
std::optional<std::string> levelKey(const Fields& fields) {
    for (const auto& [key, value] : fields) {
        if (key.size() > 5 && key.compare(0, 5, "level") == 0)
            return key.substr(5);
    }
    return std::nullopt;
}

// Moves the character as asked and names the outcome for the page.
std::string moveTo(Character& ch, std::string_view digits) {
    const auto to = parseSmallNumber(digits);
    switch (to ? checkMove(ch.room, *to) : MoveResult::NoSuchRoom) {
    case MoveResult::Moved:
        ch.room = *to;
        return {};
    case MoveResult::NoSuchRoom:
        return "Локации " + std::string(digits) + " нет";
    case MoveResult::NotFromHere:
        return "Отсюда в локацию " + std::string(digits) + " не пройти";
    }
    return {};
}

WorldResponse entryPage(GameContext&, const WorldRequest&, Character*) {
    return html(pages::entry());
}

WorldResponse styleSheet(GameContext&, const WorldRequest&, Character*) {
    WorldResponse res;
    res.contentType = "text/css";
    res.body = pages::styleSheet();
    return res;
}

WorldResponse enter(GameContext& ctx, const WorldRequest& req, Character*) {
    const Fields form = parseForm(req.body);
    const std::string login = cp1251ToUtf8(fieldValue(form, "login").value_or(""));
    const std::string password = cp1251ToUtf8(fieldValue(form, "psw").value_or(""));
    Character* ch = ctx.state.findByLogin(login);
    if (!ch || ch->password != password)
        return html(pages::loginFailed());
    WorldResponse res = html(pages::gameFrameset());
    res.headers.emplace_back("Set-Cookie", "sid=" + ctx.state.openSession(*ch) +
                                               "; path=/; domain=" + ctx.hosts.cookieDomain());
    return res;
}

WorldResponse city(GameContext&, const WorldRequest& req, Character* ch) {
    const auto level = levelKey(formOf(req));
    return html(pages::room(*ch, level ? moveTo(*ch, *level) : std::string()));
}

// Taking off, putting on and the inventory itself all answer with the
// inventory, so the client's backpack browser reads the new list.
std::optional<std::string> equipmentChange(Character& ch, const Fields& form) {
    if (const auto setdown = fieldValue(form, "setdown"))
        return ch.equipment.takeOff(cp1251ToUtf8(*setdown));
    if (const auto set = fieldValue(form, "set"))
        return ch.equipment.putOn(*set, fieldValue(form, "n").value_or(""));
    if (fieldValue(form, "edit"))
        return std::string();
    return std::nullopt;
}

WorldResponse mainPage(GameContext& ctx, const WorldRequest& req, Character* ch) {
    const Fields form = formOf(req);
    if (const auto note = equipmentChange(*ch, form))
        return html(pages::backpack(*ch, *note, ctx.state.randomNumber()));
    if (const auto level = levelKey(form))
        return html(pages::room(*ch, moveTo(*ch, *level)));
    std::string note;
    if (const auto top = fieldValue(form, "top"); top && cp1251ToUtf8(*top) != "Вернуться")
        note = "Неизвестная команда: " + cp1251ToUtf8(*top);
    return html(pages::mainView(*ch, note));
}

WorldResponse battlePage(GameContext& ctx, const WorldRequest&, Character* ch) {
    return html(pages::battle(*ch, ctx.state.battle(ch->battle)));
}

// Logs are public, as on the game: anyone with the address may read them.
// "log" is the log itself, "analiz" the game's own analyser of it.
WorldResponse logsPage(GameContext& ctx, const WorldRequest& req, Character*) {
    const Fields query = parseForm(req.query);
    if (const auto key = fieldValue(query, "log"))
        return html(pages::battleLog(cp1251ToUtf8(*key), ctx.state.battle(*key)));
    if (const auto key = fieldValue(query, "analiz"))
        return html(pages::battleAnalysis(cp1251ToUtf8(*key), ctx.state.battle(*key)));
    return html(pages::battleLog("", {}));
}

// Both the chat frame and the sending of a chat line. A line is recorded
// even without a session, so a test sees what a logged-out client sent.
WorldResponse chatPage(GameContext& ctx, const WorldRequest& req, Character* ch) {
    const Fields form = formOf(req);
    const std::string host = cp1251ToUtf8(req.host);
    if (const auto text = fieldValue(form, "text")) {
        ctx.state.chat().append({0, ch ? ch->login : std::string(), host,
                                 cp1251ToUtf8(fieldValue(form, "color").value_or("")),
                                 chatText(*text)});
    }
    if (!ch)
        return html(pages::notAuthorised());
    return html(pages::chat(ctx.state.online(), ctx.state.chat().recent(host, kChatLinesShown)));
}

std::string_view cityName(std::string_view hostKey) {
    if (hostKey == "ysmer")
        return "Исмер";
    if (hostKey == "krall")
        return "Кралл";
    if (hostKey == "bruvik")
        return "Брувик";
    return "Халден"; // the main server's own city
}

WorldResponse forumPage(GameContext& ctx, const WorldRequest& req, Character*) {
    return html(pages::cityForum(cityName(ctx.hosts.keyOf(req.host))));
}

// Anyone may look a character up, logged in or not.
WorldResponse infoPage(GameContext& ctx, const WorldRequest& req, Character*) {
    const std::string name = cp1251ToUtf8(fieldValue(parseForm(req.query), "login").value_or(""));
    return html(pages::characterInfo(name, ctx.state.findByLogin(name)));
}

// The pages every game host serves, the main server and the cities alike; a page is added by
// adding a line.
constexpr std::array kGameRoutes = {
    Route{"GET", "/i/main.css", Login::None, styleSheet},
    Route{"GET", "/city.pl", Login::Required, city},
    Route{"POST", "/city.pl", Login::Required, city},
    Route{"GET", "/main.pl", Login::Required, mainPage},
    Route{"POST", "/main.pl", Login::Required, mainPage},
    Route{"GET", "/battle.pl", Login::Required, battlePage},
    Route{"POST", "/battle.pl", Login::Required, battlePage},
    Route{"GET", "/ch.pl", Login::Optional, chatPage},
    Route{"GET", "/inf.pl", Login::None, infoPage},
    Route{"GET", "/logs.pl", Login::None, logsPage},
    Route{"GET", "/forum/", Login::None, forumPage},
};

// Only the main server has the entry page and takes logins.
constexpr std::array kMainOnlyRoutes = {
    Route{"GET", "/", Login::None, entryPage},
    Route{"GET", "/index.html", Login::None, entryPage},
    Route{"POST", "/enter.pl", Login::None, enter},
};

template <std::size_t N>
const Route* findRoute(const std::array<Route, N>& routes, const WorldRequest& req) {
    const std::string_view method = req.method == "HEAD" ? std::string_view("GET") : req.method;
    for (const auto& r : routes) {
        if (r.method == method && r.path == req.path)
            return &r;
    }
    return nullptr;
}

// Every picture of the game's folder is the same blank one: the cards name
// many, and a browser showing a card should find them all.
bool isPicture(const WorldRequest& req) {
    constexpr std::string_view folder = "/i/", gif = ".gif";
    const std::string_view path = req.path;
    return (req.method == "GET" || req.method == "HEAD") &&
           path.size() > folder.size() + gif.size() && path.substr(0, folder.size()) == folder &&
           path.substr(path.size() - gif.size()) == gif;
}

} // namespace

WorldResponse picture() {
    // The smallest transparent GIF.
    static constexpr unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    WorldResponse res;
    res.contentType = "image/gif";
    res.body.assign(reinterpret_cast<const char*>(kGif), sizeof kGif);
    return res;
}

WorldResponse notFoundResponse(const WorldRequest& req) {
    WorldResponse res = html(pages::notFound(cp1251ToUtf8(req.host + req.path)));
    res.status = 404;
    return res;
}

WorldResponse serveGameHost(GameContext& ctx, const WorldRequest& req, HostKind kind) {
    if (isPicture(req))
        return picture();
    const Route* route = kind == HostKind::Main ? findRoute(kMainOnlyRoutes, req) : nullptr;
    if (!route)
        route = findRoute(kGameRoutes, req);
    if (!route)
        return notFoundResponse(req);
    Character* ch =
        route->login != Login::None ? ctx.state.fromCookies(req.headerValues("Cookie")) : nullptr;
    WorldResponse res = route->login == Login::Required && !ch ? html(pages::notAuthorised())
                                                               : route->handler(ctx, req, ch);
    // An old server with lax caching: a client that wants fresh pages has to
    // ask for them.
    if (route->method == "GET" && res.status == 200)
        res.headers.emplace_back("Cache-Control", "max-age=600");
    return res;
}

} // namespace world
