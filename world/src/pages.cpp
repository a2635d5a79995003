/*
 * Builds the game's HTML pages as strings from a character and the world's data. Most pages go
 * through page(), which wraps a caller-escaped body in the head, style sheet link and body tags.
 * The battle log and the analyser use logDocument() instead, and the frameset is written whole.
 * Small helpers supply shared pieces: room names and lines, level marks, notes and exits. Several
 * pages put text at fixed places because the client or the battle chat reads it from the page, so
 * the markers the comments name must stay where they are.
 */
#include "pages.h"

#include "numbers.h"
#include "rooms.h"
#include "wire.h"

namespace world::pages {

namespace {

// The game's pages sit at the root, so their relative style sheet link
// works; a page deeper down passes its own.
std::string page(std::string_view title, std::string_view body,
                 std::string_view styleSheet = "i/main.css") {
    // Title and body go in as given, without escaping; each caller escapes what needs it.
    std::string out = "<html>\n<head>\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1251\">\n"
                      "<title>";
    out += title;
    out += "</title>\n<link rel=stylesheet href=\"";
    out += styleSheet;
    out += "\">\n</head>\n"
           "<body bgcolor=#e2e0e0 leftmargin=5 topmargin=5>\n";
    out += body;
    out += "\n</body>\n</html>\n";
    return out;
}

std::string roomName(int number) {
    const Room* r = findRoom(number);
    // An unknown room number shows as "?".
    return r ? std::string(r->name) : "?";
}

std::string roomLine(int number) {
    // For room 5 this gives the escaped name in bold followed by "(локация 5)".
    return "<b>" + htmlEscape(roomName(number)) + "</b> (локация " + std::to_string(number) + ")";
}

std::string levelMark(const Character& ch) {
    return "[" + std::to_string(ch.level) + "]";
}

std::string noteBlock(std::string_view note) {
    // An empty note adds nothing, so a page without a message has no red block.
    if (note.empty())
        return {};
    return "<p><font color=red><b>" + htmlEscape(note) + "</b></font>\n";
}

// Building rooms are left by the game's form post, the streets by links.
std::string exitsBlock(int from) {
    std::string out = "<table cellspacing=0 cellpadding=2>\n";
    for (int to : exitsFrom(from)) {
        const Room* r = findRoom(to);
        // Exits to room numbers that findRoom() doesn't know are left out.
        if (!r)
            continue;
        out += "<tr><td>";
        if (r->inCity) {
            // An exit to room 12 links to "city.pl?level12=1".
            out += "<a href=\"city.pl?level" + std::to_string(to) + "=1\">" + htmlEscape(r->name) +
                   "</a>";
        } else {
            // The button's field name carries the target room as level<N>, beside a fixed setch of
            // 799.
            out += "<form method=post action=\"city.pl\" style=\"margin:0\">"
                   "<input type=hidden name=setch value=799>"
                   "<input type=submit class=btn name=level" +
                   std::to_string(to) + " value=\"" + htmlEscape(r->name) + "\"></form>";
        }
        out += "\n";
    }
    out += "</table>";
    return out;
}

} // namespace

std::string entry() {
    // The form posts login, psw and the enter button to enter.pl. Its onsubmit script first copies
    // the login into the hidden lastlogin field, which stays empty when scripts don't run.
    return page("Tarvo - бойцовский клуб онлайн",
                "<center><br><br>\n"
                "<table border=0 cellpadding=4 bgcolor=#d0cccc>\n"
                "<tr><td colspan=2 align=center><b>Tarvo</b><br>Вход в игру</td></tr>\n"
                "<form method=post action=\"enter.pl\" "
                "onsubmit=\"this.lastlogin.value=this.login.value\">\n"
                "<input type=hidden name=lastlogin value=\"\">\n"
                "<tr><td>Логин:</td><td><input type=text name=login size=20 maxlength=30>\n"
                "<tr><td>Пароль:</td><td><input type=password name=psw size=20 maxlength=30>\n"
                "<tr><td colspan=2 align=center><input type=submit name=enter value=\"Зайти\">\n"
                "</form>\n"
                "</table>\n"
                "</center>");
}

std::string loginFailed() {
    return page("Tarvo - ошибка входа", "<center><br><br><font color=red><b>Неверный логин или "
                                        "пароль</b></font><br><br>\n"
                                        "<a href=\"/\">Назад</a></center>");
}

std::string gameFrameset() {
    // Written without page(), since a frameset has no body. The top frame loads main.pl and the
    // 190-pixel bottom frame loads the online list from ch.pl.
    return "<html>\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
           "<title>Tarvo</title>\n</head>\n"
           "<frameset rows=\"*,190\" frameborder=1 border=1>\n"
           "<frame name=\"main\" src=\"main.pl\">\n"
           "<frame name=\"online\" src=\"ch.pl?online=1&n=&\">\n"
           "</frameset>\n</html>\n";
}

std::string notAuthorised() {
    return page("Tarvo", "<center><br><b>Вы не авторизованы</b><br>\n"
                         "<a href=\"/\" target=_top>Войти в игру</a></center>");
}

std::string room(const Character& ch, std::string_view note) {
    // The page title is the room's name; the body shows the room, the login, any note and the
    // exits.
    std::string body = "<table width=100% border=0><tr><td>" + roomLine(ch.room) +
                       "</td><td align=right>" + htmlEscape(ch.login) + "</td></tr></table>\n";
    body += noteBlock(note);
    body += "<hr>Выходы:\n" + exitsBlock(ch.room);
    body += "\n<hr><a href=\"main.pl?top=Вернуться\">Вернуться</a>";
    return page(roomName(ch.room), body);
}

std::string mainView(const Character& ch, std::string_view note) {
    std::string body = "<table width=100% border=0><tr><td><b>" + htmlEscape(ch.login) + "</b> " +
                       levelMark(ch) + "</td><td align=right>Вы находитесь: " + roomLine(ch.room) +
                       "</td></tr></table>\n";
    body += noteBlock(note);
    // The leave-to-city button posts setch=190 with the field level100 to main.pl, unlike the
    // exits, which send setch=799 to city.pl.
    body += "<table border=0 cellpadding=3><tr>\n"
            "<td><a href=\"main.pl?top=Вернуться\">Вернуться</a>\n"
            "<td><a href=\"battle.pl\">Поединки</a>\n"
            "<td><a href=\"main.pl?edit=1&\">Инвентарь</a>\n"
            "<td><form method=post action=\"main.pl\" style=\"margin:0\">"
            "<input type=hidden name=setch value=190>"
            "<input type=submit class=btn name=level100 value=\"Выйти в город\"></form>\n"
            "</tr></table>";
    return page(htmlEscape(ch.login), body);
}

std::string battle(const Character& ch, const BattleTeams& teams) {
    std::string body = "<b>" + htmlEscape(ch.login) + "</b>: ";
    // An empty battle key means no battle, so neither teams nor a log link are shown.
    if (ch.battle.empty()) {
        body += "Вы не в бою.<br>\n";
    } else {
        body += "Вы в бою, команда " + std::to_string(ch.team) + ".<br>\n";
        int number = 1;
        // Lists team 1 and then team 2, each member as escaped login and level.
        for (const auto* team : {&teams.first, &teams.second}) {
            body += "Команда " + std::to_string(number++) + ":";
            for (const Character* member : *team)
                body += " " + htmlEscape(member->login) + " " + levelMark(*member);
            body += "<br>\n";
        }
        body +=
            "<a href=\"logs.pl?log=" + htmlEscape(ch.battle) + "\" target=_blank>Лог боя</a><br>\n";
    }
    body += "Вы находитесь: " + roomLine(ch.room) +
            "<br>\n<a href=\"main.pl?top=Вернуться\">Вернуться</a>";
    return page("Поединки", body);
}

// The client reads the backpack from this page's text form by fixed
// markers: the weight in "<b>Рюкзак (масса: W)</b>" before "<!--Рюкзак-->",
// then one block per item ending in "</font><br>", the put-on link (whose
// "&amp;" before "n=" is the block's first "amp") ahead of the encyclopedia
// link with target=_blank. Nothing else on the page may say "надеть".
std::string backpack(const Character& ch, std::string_view note, std::uint32_t tmp) {
    const Equipment& e = ch.equipment;
    // The cache-buster number is appended to the take-off and put-on links.
    const std::string cb = std::to_string(tmp);
    std::string body = "<table width=\"100%\" border=0 cellspacing=0 cellpadding=0>\n"
                       "<tr>\n"
                       " <td><b>" +
                       htmlEscape(ch.login) + "</b> " + levelMark(ch) +
                       "\n"
                       " <td align=right><a href=\"main.pl?top=Вернуться\">Вернуться</a>\n"
                       "</table>\n";
    body += noteBlock(note);
    body += "<!-- надето -->\n"
            "<table border=0 cellspacing=1 cellpadding=2>\n"
            " <tr><td colspan=3><b>Надето:</b> <a href=\"main.pl?setdown=all\">снять всё</a>\n";
    // Worn items follow the order of allSlots(), one row per slot. A free slot shows "пусто" and
    // has no take-off link.
    for (const auto& slot : allSlots()) {
        body += " <tr>\n  <td width=60>" + std::string(slot.name) + "\n";
        const auto it = e.worn.find(slot.code);
        if (it == e.worn.end()) {
            body += "  <td><font color=gray>пусто</font>\n  <td>\n";
            continue;
        }
        // The take-off link names the slot as "w" plus its code, for example setdown=w9 for slot
        // code 9.
        body += "  <td><a href=\"/encicl/object/" + it->second.id + ".html\" target=\"_blank\">" +
                htmlEscape(it->second.name) + "</a>\n  <td><a href=\"main.pl?setdown=w" +
                std::string(slot.code) + "&" + cb + "\">снять</a>\n";
    }
    // The heading shows backpackWeight() against the fixed kBackpackCapacity.
    body += "</table>\n<br>\n"
            "<table width=\"100%\" border=0 cellspacing=0 cellpadding=2>\n"
            "<tr><td bgcolor=#d0cccc><b>Рюкзак (масса: " +
            std::to_string(e.backpackWeight()) + "/" + std::to_string(kBackpackCapacity) +
            ")</b>\n"
            "</table>\n"
            "<!--Рюкзак-->\n"
            "<table width=\"100%\" border=0 cellspacing=1 cellpadding=3>\n";
    if (e.backpack.empty())
        body += " <tr><td>Пусто\n";
    for (const Item& item : e.backpack) {
        // An item whose slot findSlot() doesn't know is labelled "прочее", gets no put-on link and
        // reads "Не надевается". Otherwise, item id X with n=2 and tmp 7 gets
        // main.pl?set=X&n=2&tmp=7.
        const Slot* slot = findSlot(item.slot);
        body += " <tr><!--" + std::string(slot ? slot->name : "прочее") +
                "-->\n"
                "  <td width=80 align=center valign=top bgcolor=#d8d4d4>";
        // No item pictures: the world has none to serve.
        if (slot)
            body += "<a href=\"main.pl?set=" + item.id + "&n=" + std::to_string(item.n) +
                    "&tmp=" + cb + "\">надеть</a>\n";
        else
            body += "&nbsp;\n";
        body += "  <td valign=top>\n"
                "   <a href=\"/encicl/object/" +
                item.id + ".html\" target=\"_blank\">" + htmlEscape(item.name) +
                "</a> (масса: " + std::to_string(item.weight) +
                ")<br>\n"
                "   <font color=\"#555555\">" +
                (slot ? "Слот: " + std::string(slot->name) : std::string("Не надевается")) +
                "</font><br>\n";
    }
    body += "</table>";
    return page("Инвентарь", body);
}

std::string chat(const std::vector<const Character*>& online,
                 const std::vector<const ChatLine*>& lines) {
    std::string body = "<table width=100% border=0><tr valign=top>\n"
                       "<td width=75%><div id=chat>\n";
    for (const ChatLine* line : lines) {
        // A line without a login shows as "(без входа)"; colour, name and text are all escaped.
        const std::string who = line->login.empty() ? "(без входа)" : line->login;
        body += "<font color=\"" + htmlEscape(line->color) + "\"><b>" + htmlEscape(who) +
                "</b>: " + htmlEscape(line->text) + "</font><br>\n";
    }
    // The count is the length of the online list passed in.
    body += "</div>\n"
            "<td>Сейчас в игре (" +
            std::to_string(online.size()) + "):<br>\n";
    for (const Character* ch : online)
        body += "<a href=\"inf.pl?login=" + htmlEscape(ch->login) + "\" target=_blank>" +
                htmlEscape(ch->login) + "</a><br>\n";
    body += "</table>";
    return page("Чат", body);
}

std::string cityForum(std::string_view city) {
    const std::string title = "Форум города " + std::string(city);
    // The three topics and their reply counts are fixed text, the same for every city.
    return page(title,
                "<h3>" + title +
                    "</h3>\n"
                    "<table border=1 cellspacing=0 cellpadding=3 width=100%>\n"
                    "<tr bgcolor=#d0cccc><td><b>Тема</b><td><b>Ответов</b>\n"
                    "<tr><td><a href=\"/forum/?topic=1\">Торговля</a><td>12\n"
                    "<tr><td><a href=\"/forum/?topic=2\">Кланы и союзы</a><td>7\n"
                    "<tr><td><a href=\"/forum/?topic=3\">Вопросы новичков</a><td>31\n"
                    "</table>",
                "/i/main.css");
}

namespace {

// The picture column, helmet first: the game marks where it starts, and the
// client's photo column goes in front of that mark.
std::string pictureColumn(const Equipment& e) {
    std::string out = "<td valign=top width=62><table cellspacing=0 cellpadding=0 width=\"100%\" "
                      "border=0>\n<tr><!--шлем-->";
    // Slot code "9" is treated as the helmet. When none is worn, a 60x60 placeholder picture fills
    // the marked first row.
    const auto helmet = e.worn.find("9");
    out += helmet == e.worn.end()
               ? std::string("<td><img src=\"/i/items/w9.gif\" width=60 height=60 alt=\"\">\n")
               : std::string();
    bool firstRow = true;
    for (const auto& slot : allSlots()) {
        const auto it = e.worn.find(slot.code);
        if (it == e.worn.end())
            continue;
        const Item& item = it->second;
        // A ring's own picture is small; the client counts it once per ring.
        const std::string size = item.ringPicture.empty() ? "60" : "20";
        // With a helmet worn, the first worn item goes into the marked row; without one, the
        // placeholder already filled that row, so every item opens a new row. For example, no
        // helmet and two items give three rows.
        out += firstRow && helmet != e.worn.end() ? "" : "<tr>";
        firstRow = false;
        out += "<td><img src=\"" + item.picture() + "\" width=" + size + " height=" + size +
               " alt=\"" + htmlEscape(item.name) + "\">\n";
    }
    return out + "</table>\n";
}

std::string card(const Character& ch) {
    // Strength is the last "sila" field of the character's own stats, or "0" when there is none.
    std::string strength = "0";
    for (const Stat& s : ch.own) {
        if (s.name == "sila")
            strength = std::to_string(s.value);
    }
    // The character's record opens the card and each worn item is followed by its own, so the
    // library can read both from the page. card() returns only a body, which characterInfo() wraps
    // in page().
    std::string body = numiraRecord("char", ch.own) +
                       "\n"
                       "<table border=0 cellspacing=0 cellpadding=0>\n<tr>\n"
                       "<td valign=top width=240>\n"
                       "<table border=0 cellpadding=2>\n"
                       "<tr><td colspan=2><b>" +
                       htmlEscape(ch.login) + "</b> " + levelMark(ch) +
                       " <a href=\"inf.pl?login=" + htmlEscape(ch.login) +
                       "\"><img src=\"i/refresh.gif\" width=12 height=12 border=0 "
                       "alt=\"обновить\"></a>\n"
                       "<tr><td>Уровень:<td>" +
                       std::to_string(ch.level) +
                       "\n"
                       "<tr><td>Местонахождение:<td>" +
                       roomLine(ch.room) +
                       "\n"
                       "<tr><td>Статус:<td>" +
                       (ch.online ? "в игре" : "не в игре") +
                       "\n"
                       "<tr><td>Сила:<td>" +
                       strength + "\n</table>\n" + pictureColumn(ch.equipment) +
                       "</table>\n"
                       "<hr>\n<b>Надето:</b><br>\n";
    // With nothing worn the list says "ничего", while the picture column still shows the helmet
    // placeholder.
    if (ch.equipment.worn.empty())
        body += "<font color=gray>ничего</font><br>\n";
    for (const auto& slot : allSlots()) {
        const auto it = ch.equipment.worn.find(slot.code);
        if (it == ch.equipment.worn.end())
            continue;
        const Item& item = it->second;
        body += std::string(slot.name) + ": <a href=\"/encicl/object/" + item.id +
                ".html\" target=_blank>" + htmlEscape(item.name) + "</a>" +
                numiraRecord("item", item.stats) + "<br>\n";
    }
    // The client drops the first line break that stands right before a rule.
    body += "<br>\n<hr>\n";
    // Read from the page's source by the battle chat: the log's address
    // comes 8 characters after the first marker and 15 before the second.
    if (!ch.battle.empty())
        body += "Персонаж сейчас в <A href=\"/logs.pl?log=" + htmlEscape(ch.battle) +
                "\" target=_blank>поединке</A><br>\n";
    return body;
}

std::string teamList(const std::vector<const Character*>& team) {
    std::string out;
    for (const Character* ch : team) {
        // Entries are separated by ", ", and an empty team gives an empty string.
        out += out.empty() ? "" : ", ";
        out += "<B>" + htmlEscape(ch->login) + "</B> " + levelMark(*ch);
    }
    return out;
}

// A page of the log server's own style: upper-case tags, its "</HTML>"
// among them, which the battle chat measures its cut by.
std::string logDocument(std::string_view title, std::string_view body) {
    std::string out = "<HTML>\n<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1251\">\n<TITLE>";
    out += title;
    out += "</TITLE>\n<LINK rel=stylesheet href=\"i/main.css\">\n</HEAD>\n"
           "<BODY bgcolor=#e2e0e0>\n";
    out += body;
    out += "\n</BODY>\n</HTML>\n";
    return out;
}

} // namespace

// One builder for both a found and a missing character, so what later goes
// on the page goes on it in one place.
std::string characterInfo(std::string_view name, const Character* ch) {
    std::string body;
    if (!ch) {
        // A missing character with an empty name reads "Персонаж не найден"; a given name is
        // escaped and put between the two words.
        const std::string who = name.empty() ? std::string() : " " + htmlEscape(name);
        body = "<center><br><b>Персонаж" + who + " не найден</b></center>\n<hr>\n";
    } else {
        body = card(*ch);
    }
    // The client's tests of windows a page opens: by a targeted link and by
    // a script.
    body += "<a href=\"/forum/\" target=_blank id=newwin>Форум</a>\n"
            "<button id=scriptwin onclick=\"window.open('/forum/?from=script')\">Форум</button>";
    // The title uses the name asked for, escaped, whether or not the character was found.
    return page("Информация о " + htmlEscape(name), body);
}

// The battle chat reads the teams from this page's source: everything from
// "бросили вызов друг другу" (or "dsc>(Бой") on is cut off, the first team
// runs from the first "<B>" to "</font>", the second starts 10 characters
// later. So no "<B>" may stand ahead of the first team, and the two team
// fonts are joined by " и ".
std::string battleLog(std::string_view key, const BattleTeams& teams) {
    // Without such a battle the page says so, still in the log server's style.
    if (!teams.exists())
        return logDocument("Лог боя", "Лог боя " + htmlEscape(key) + " не найден.");
    std::string body = "<font color=#004080>" + teamList(teams.first) +
                       "</font> и <font color=#AF6732>" + teamList(teams.second) + "</font> ";
    // A chaos battle gets the "dsc>(Бой" marker and any other battle gets the challenge phrase.
    // Either one is where the battle chat's cut begins.
    body += teams.kind == BattleKind::Chaos ? "<font class=dsc>(Бой идёт)</font><BR>\n"
                                            : "бросили вызов друг другу.<BR>\n";
    body += "<I>Тип боя: с оружием.</I><BR>\n<HR>\n";
    // A blow between the first fighters of each side, so the log has lines
    // with names beyond the cut.
    if (!teams.first.empty() && !teams.second.empty())
        body += "<font class=date>12:00</font> <B>" + htmlEscape(teams.first.front()->login) +
                "</B> ударил <B>" + htmlEscape(teams.second.front()->login) +
                "</B> на <font color=red>-3</font>.<BR>\n";
    // Like the blow line, the analyser link lies after the cut.
    body += "<A href=\"logs.pl?analiz=" + htmlEscape(key) + "\">Анализ боя</A>";
    return logDocument("Лог боя", body);
}

std::string battleAnalysis(std::string_view key, const BattleTeams& teams) {
    // A missing battle gets the same not-found text as the log, under the analyser's title.
    if (!teams.exists())
        return logDocument("Анализатор боя", "Лог боя " + htmlEscape(key) + " не найден.");
    std::string body = "<H3>Анализ боя " + htmlEscape(key) + "</H3>\n";
    int number = 1;
    for (const auto* team : {&teams.first, &teams.second}) {
        // Each line gives the team's number, member count and members, for example "Команда 1 (2):
        // <B>a</B> [3], <B>b</B> [4]".
        body += "Команда " + std::to_string(number++) + " (" + std::to_string(team->size()) +
                "): " + teamList(*team) + "<BR>\n";
    }
    body += "<A href=\"logs.pl?log=" + htmlEscape(key) + "\">Лог боя</A>";
    return logDocument("Анализатор боя", body);
}

std::string notFound(std::string_view what) {
    // The text asked for is escaped before it goes on the page.
    return page("404", "<h3>Страница не найдена</h3>\n" + htmlEscape(what));
}

std::string styleSheet() {
    // The .btn rule sizes the exit buttons and the leave-to-city button.
    return "body { font-family: Verdana, Arial; font-size: 10pt; }\n"
           "td { font-size: 10pt; }\n"
           "a { color: #003388; text-decoration: none; }\n"
           ".btn { font-size: 8pt; width: 120px; }\n";
}

} // namespace world::pages
