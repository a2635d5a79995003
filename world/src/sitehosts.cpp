/*
 * Serves the hosts outside the game: the makers' site, the outside forum and two log-analysis
 * sites. Each host has a fixed table of routes matched by exact path, and the makers' site also
 * has a table of static pages. serveSite accepts GET and HEAD only and tries the routes, then the
 * pages, then answers not found. Pages are built in UTF-8 by sitepages and sent as Windows-1251.
 * Query fields arrive in Windows-1251 and are converted to UTF-8 before any lookup in the state.
 */
#include "sitehosts.h"

#include "cp1251.h"
#include "photos.h"
#include "sitepages.h"
#include "wire.h"

#include <array>
#include <span>

namespace world {

namespace {

struct SiteRoute {
    std::string_view path;
    // Matched against the path alone; the query is left for the handler.
    WorldResponse (*handler)(GameContext&, const WorldRequest&);
};

struct StaticPage {
    std::string_view path;
    std::string_view title; // UTF-8, also the heading
    std::string_view text;  // UTF-8 HTML
};

// Only the body is set; status and content type keep WorldResponse's defaults.
WorldResponse html(const std::string& utf8Page) {
    WorldResponse res;
    res.body = utf8ToCp1251(utf8Page);
    return res;
}

// The client ends every name with CR LF. Any CR or LF splits, so a stray
// one can't break a line of the answer, and empty names are dropped.
std::vector<std::string> friendNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Example: "a\r\nb\r\n" gives "a", then an empty piece between CR and LF that is skipped, then
    // "b"; the result is {"a", "b"}.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Characters are looked up by their UTF-8 login. An unknown login is reported as "=n", like a
// known one that isn't online, and duplicates are answered once each, in the order sent.
WorldResponse friendsOnline(GameContext& ctx, const WorldRequest& req) {
    const Fields query = parseForm(req.query);
    // A missing login1 field compares unequal too, so it also gets the refusal page.
    if (fieldValue(query, "login1") != "qvk")
        return html(sitepages::friendsOnline({}, "Неверный ключ"));
    std::vector<std::pair<std::string, bool>> names;
    for (const auto& raw : friendNames(fieldValue(query, "text").value_or(""))) {
        std::string name = cp1251ToUtf8(raw);
        const Character* ch = ctx.state.findByLogin(name);
        names.emplace_back(std::move(name), ch && ch->online);
    }
    return html(sitepages::friendsOnline(names, {}));
}

WorldResponse programForum(GameContext&, const WorldRequest& req) {
    // Any other forumid, or none, answers not found.
    if (fieldValue(parseForm(req.query), "forumid") != "7")
        return notFoundResponse(req);
    return html(sitepages::simple("Orvix - Dazu форум",
                                  "Вопросы, ошибки и пожелания по программе Orvix - Dazu.\n"
                                  "<P><A href=\"showthread.php?t=101\">Где взять новую версию?</A>"
                                  "<BR>\n<A href=\"showthread.php?t=102\">Список друзей не "
                                  "обновляется</A><BR>"));
}

WorldResponse experienceTable(GameContext&, const WorldRequest&) {
    return html(sitepages::experienceTable());
}

WorldResponse photoList(GameContext&, const WorldRequest&) {
    WorldResponse res;
    res.contentType = "text/plain; charset=windows-1251";
    res.body = utf8ToCp1251(world::photoList());
    return res;
}

// "/orvix/foto/KEY.htm" and its picture "KEY.gif", for the keys of the list.
std::optional<WorldResponse> photoPage(GameContext& ctx, const WorldRequest& req) {
    constexpr std::string_view folder = "/orvix/foto/";
    const std::string_view path = req.path;
    if (path.substr(0, folder.size()) != folder)
        return std::nullopt;
    const std::string_view file = path.substr(folder.size());
    const auto dot = file.rfind('.');
    const Photo* p = dot == std::string_view::npos ? nullptr : photoByKey(file.substr(0, dot));
    if (!p)
        return std::nullopt;
    const std::string_view type = file.substr(dot);
    if (type == ".gif")
        return picture();
    if (type != ".htm")
        return std::nullopt;
    // Built from the makers' host name in the host table, not from the Host the request came with.
    const std::string address =
        "http://" + ctx.hosts.name("makers") + std::string(folder) + std::string(p->key) + ".gif";
    return html(sitepages::photo(address, p->name));
}

// The key of a game log address "http://HOST/logs.pl?log=KEY...", for a
// host of the game; the key ends at the first '&'.
std::optional<std::string> logKeyOf(const GameContext& ctx, std::string_view address) {
    constexpr std::string_view scheme = "http://", page = "/logs.pl?log=";
    if (address.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    address.remove_prefix(scheme.size());
    const auto slash = address.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const HostKind kind = ctx.hosts.kindOf(address.substr(0, slash));
    if (kind != HostKind::Main && kind != HostKind::City)
        return std::nullopt;
    address.remove_prefix(slash);
    if (address.substr(0, page.size()) != page)
        return std::nullopt;
    address.remove_prefix(page.size());
    return std::string(address.substr(0, address.find('&')));
}

std::vector<std::string> memberLines(const std::vector<const Character*>& team) {
    std::vector<std::string> lines;
    for (const Character* ch : team)
        lines.push_back(ch->login + " [" + std::to_string(ch->level) + "]");
    return lines;
}

// `address` is the log address as it came (Windows-1251 bytes).
WorldResponse analysis(GameContext& ctx, std::string_view service, const std::string& address,
                       std::string_view notes) {
    std::optional<sitepages::TeamLines> teams;
    if (const auto key = logKeyOf(ctx, address)) {
        const BattleTeams battle = ctx.state.battle(*key);
        if (battle.exists())
            teams = sitepages::TeamLines{memberLines(battle.first), memberLines(battle.second)};
    }
    return html(
        sitepages::logAnalysis(service, cp1251ToUtf8(address), teams ? &*teams : nullptr, notes));
}

// "?Log=ADDRESS&Score=on&Graph=on&GraphType=1": the log address is the
// first field, so it ends at its first '&'.
WorldResponse velnarAnalyser(GameContext& ctx, const WorldRequest& req) {
    const Fields query = parseForm(req.query);
    const bool score = fieldValue(query, "Score") == "on";
    const auto graph =
        fieldValue(query, "Graph") == "on" ? fieldValue(query, "GraphType") : std::nullopt;
    const std::string notes =
        std::string("Счёт: ") + (score ? "включён" : "выключен") + "<BR>\nГрафик: " +
        (graph ? "тип " + htmlEscape(cp1251ToUtf8(*graph)) : std::string("нет")) + "<BR>\n";
    return analysis(ctx, "Velnar - анализатор боя", fieldValue(query, "Log").value_or(""), notes);
}

// "?tarvourl=ADDRESS": everything after "tarvourl=" is the address, '&'
// and all, so a log address's own further fields reach the service.
WorldResponse shAnalyser(GameContext& ctx, const WorldRequest& req) {
    // A query that doesn't start with "tarvourl=" gives an empty address, so the page says no log
    // was given.
    constexpr std::string_view field = "tarvourl=";
    const std::string_view query = req.query;
    const std::string address = query.substr(0, field.size()) == field
                                    ? percentDecode(query.substr(field.size()), false)
                                    : std::string();
    return analysis(ctx, "SH - анализ боя", address, {});
}

constexpr std::array<SiteRoute, 2> kMakersRoutes = {{
    {"/cgi-bin/orvix/login.pl", friendsOnline},
    {"/orvix/foto/all2.htm", photoList},
}};

constexpr std::array<StaticPage, 6> kMakersPages = {{
    {"/tarvo/shops/haldenc-knifes.shtml", "Лавка ножей Халдена",
     "Ножи, кинжалы и метательные клинки на рынке Халдена. Цены в золотых."},
    {"/tarvo/shops/yc-knifes.shtml", "Лавка ножей Исмера",
     "Клинки исмерских кузнецов: от ножа новичка до кинжала ассасина."},
    {"/tarvo/shops/krallc-knifes.shtml", "Лавка ножей Кралла",
     "Кралльские ножи: тяжёлые, надёжные, недешёвые."},
    {"/tarvo/shops/bruvikc-knifes.shtml", "Лавка ножей Брувика",
     "Всё, что режет, в порту Брувика. Привозят по четвергам."},
    {"/tarvo/news/", "Газета «Пеллум»", "Новости Tarvo: турниры, кланы, открытие новых локаций."},
    {"/tarvo/enc/", "Энциклопедия Tarvo", "Вещи, монстры и локации игры по разделам."},
}};

constexpr std::array<SiteRoute, 1> kForumRoutes = {{
    {"/forumdisplay.php", programForum},
}};

constexpr std::array<SiteRoute, 2> kShRoutes = {{
    {"/table/", experienceTable},
    {"/logs/", shAnalyser},
}};

constexpr std::array<SiteRoute, 1> kVelnarRoutes = {{
    {"/cgi-bin/analizator.pl", velnarAnalyser},
}};

WorldResponse serveSite(GameContext& ctx, const WorldRequest& req,
                        std::span<const SiteRoute> routes, std::span<const StaticPage> pages) {
    // Other methods get not found before any route is tried.
    if (req.method != "GET" && req.method != "HEAD")
        return notFoundResponse(req);
    for (const auto& r : routes) {
        if (r.path == req.path)
            return r.handler(ctx, req);
    }
    for (const auto& p : pages) {
        if (p.path == req.path)
            return html(sitepages::simple(p.title, p.text));
    }
    return notFoundResponse(req);
}

} // namespace

// Photo pages come first, with the same method check as serveSite, because their paths are built
// from keys and don't fit the exact-path tables.
WorldResponse serveMakersHost(GameContext& ctx, const WorldRequest& req) {
    if (req.method == "GET" || req.method == "HEAD") {
        if (auto res = photoPage(ctx, req))
            return std::move(*res);
    }
    return serveSite(ctx, req, kMakersRoutes, kMakersPages);
}

WorldResponse serveForumHost(GameContext& ctx, const WorldRequest& req) {
    return serveSite(ctx, req, kForumRoutes, {});
}

WorldResponse serveShHost(GameContext& ctx, const WorldRequest& req) {
    return serveSite(ctx, req, kShRoutes, {});
}

WorldResponse serveVelnarHost(GameContext& ctx, const WorldRequest& req) {
    return serveSite(ctx, req, kVelnarRoutes, {});
}

} // namespace world
