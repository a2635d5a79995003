#include "sitehosts.h"

#include "cp1251.h"
#include "sitepages.h"
#include "wire.h"

#include <array>
#include <span>

namespace world {

namespace {

struct SiteRoute {
    std::string_view path;
    WorldResponse (*handler)(GameContext&, const WorldRequest&);
};

struct StaticPage {
    std::string_view path;
    std::string_view title; // UTF-8, also the heading
    std::string_view text;  // UTF-8 HTML
};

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

WorldResponse friendsOnline(GameContext& ctx, const WorldRequest& req) {
    const Fields query = parseForm(req.query);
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

constexpr std::array<SiteRoute, 1> kMakersRoutes = {{
    {"/cgi-bin/orvix/login.pl", friendsOnline},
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

constexpr std::array<SiteRoute, 1> kShRoutes = {{
    {"/table/", experienceTable},
}};

WorldResponse serveSite(GameContext& ctx, const WorldRequest& req,
                        std::span<const SiteRoute> routes, std::span<const StaticPage> pages) {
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

WorldResponse serveMakersHost(GameContext& ctx, const WorldRequest& req) {
    return serveSite(ctx, req, kMakersRoutes, kMakersPages);
}

WorldResponse serveForumHost(GameContext& ctx, const WorldRequest& req) {
    return serveSite(ctx, req, kForumRoutes, {});
}

WorldResponse serveShHost(GameContext& ctx, const WorldRequest& req) {
    return serveSite(ctx, req, kShRoutes, {});
}

} // namespace world
