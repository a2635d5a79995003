// What the world's tests share: a world in this process on a free port, clients that reach
// it as the program does, the readers of its state and log, and the text form the client
// captures pages in.
#pragma once

#include "cp1251.h"
#include "hosts.h"
#include "numira.h"
#include "server.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace worldtest {

// An inline variable, so every file that includes this header shares one counter; check increments
// it and finish reads it.
inline int g_failures = 0;

inline std::string g_case; // the table row being checked, for failure messages

// Prints only on failure, with the line of the CHECK call and the current case in brackets when
// one is set. It never stops the test, so the remaining checks still run.
inline void check(bool ok, const std::string& what, int line) {
    if (ok)
        return;
    ++g_failures;
    std::cerr << "FAIL (line " << line << ")" << (g_case.empty() ? "" : " [" + g_case + "]") << ": "
              << what << "\n";
}
// The condition is evaluated once; __LINE__ is taken at the call site, not inside check.
#define CHECK(cond, what) check((cond), (what), __LINE__)

inline bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// The search resumes one byte after each match, so overlapping matches count: "aa" occurs twice in
// "aaa". An empty what matches at every position, giving text.size() + 1.
inline int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Conversions for building test input go through glibc's iconv, not the
// world's own table, so a mistake there can't cancel itself out.
inline std::optional<std::string> iconvConvert(const char* from, const char* to,
                                               const std::string& in) {
    // Returns nullopt when the converter cannot be opened or when iconv fails on the input as a
    // whole.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // iconv takes non-const input pointers, so it works on a copy.
    std::string input = in;
    // Room for four bytes per input byte plus 8; one CP1251 byte becomes at most three UTF-8
    // bytes, and the reverse direction only shrinks.
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return std::nullopt;
    // Trims the unused tail of the buffer, which outLeft measures.
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string cp(const std::string& utf8) {
    // value() throws std::bad_optional_access for text with a character CP1251 lacks, so such a
    // test stops instead of sending wrong bytes.
    return iconvConvert("UTF-8", "CP1251", utf8).value();
}

// Escapes every byte, ASCII included, in upper-case hex: "A" becomes "%41". The buffer holds three
// characters and the terminating NUL.
inline std::string percentAll(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%%%02X", b);
        out += buf;
    }
    return out;
}

// A world in this process, on a free port.
class World {
public:
    // Port 0 lets the system choose a free port, and bind reports which one. The constructor
    // yields until the server reports running, so the first request cannot arrive before it is
    // serving.
    World() : server_(world::HostTable()) {
        port_ = server_.bind(0);
        thread_ = std::thread([this] { server_.run(); });
        while (!server_.isRunning())
            std::this_thread::yield();
    }
    ~World() {
        // stop comes before join, because the thread is inside server_.run().
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    world::WorldServer server_;
    std::thread thread_;
    int port_ = -1;
};

// A client that reaches a game host through the world, as the program does.
inline httplib::Client proxied(const World& w, const std::string& host) {
    // Connects to the world's port as an HTTP proxy, while the client still names the given host,
    // so the world answers as that site.
    httplib::Client cli(host);
    cli.set_proxy("127.0.0.1", w.port());
    cli.set_url_encode(false); // the tests choose every byte of the target
    return cli;
}

// Reaches the world's own endpoints, such as /__world/state, with no proxy and no site host.
inline httplib::Client direct(const World& w) {
    return httplib::Client("127.0.0.1", w.port());
}

// Sends bytes as they are, ends the sending side and reads the whole answer.
struct RawAnswer {
    int status = 0;
    std::string text;
};

// Status stays 0 when the connection fails or the answer is not an HTTP/1.x status line of more
// than 12 bytes. Otherwise bytes 9 to 11 are read, so "HTTP/1.1 200 OK" gives 200.
inline RawAnswer rawExchange(int port, const std::string& bytes) {
    RawAnswer answer;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return answer;
    }
    ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(s, SHUT_WR); // so the world closes after its answer
    char buf[4096];
    ssize_t n;
    // Reads until the world closes the connection (recv returns 0) or an error occurs.
    while ((n = ::recv(s, buf, sizeof buf, 0)) > 0)
        answer.text.append(buf, static_cast<std::size_t>(n));
    ::close(s);
    if (answer.text.rfind("HTTP/1.", 0) == 0 && answer.text.size() > 12)
        answer.status = std::stoi(answer.text.substr(9, 3));
    return answer;
}

// Nothing is percent-escaped here; callers pass CP1251 bytes, and the login is repeated in
// lastlogin.
inline std::string loginBody(const std::string& login, const std::string& password) {
    return "login=" + login + "&psw=" + password + "&enter=" + cp("Зайти") + "&lastlogin=" + login;
}

// Logs in with raw 1251 bytes and returns the session id, or "".
inline std::string logIn(const World& w, const std::string& utf8Login,
                         const std::string& utf8Password) {
    // Returns "" when there is no response or the first Set-Cookie value has no sid made of
    // lower-case hex digits.
    auto res = proxied(w, "www.tarvo.test")
                   .Post("/enter.pl", loginBody(cp(utf8Login), cp(utf8Password)),
                         "application/x-www-form-urlencoded");
    if (!res)
        return {};
    std::smatch m;
    const std::string cookie = res->get_header_value("Set-Cookie");
    return std::regex_search(cookie, m, std::regex("sid=([0-9a-f]+)")) ? m[1].str() : "";
}

// The session is sent only as a Cookie header carrying sid.
inline httplib::Headers withSession(const std::string& sid) {
    return {{"Cookie", "sid=" + sid}};
}

struct BackpackItem {
    std::string id;
    std::string n;
    std::string name;
    int weight = 0;
    bool wearable = false;
};

// The -1 and empty defaults mark fields that stateOf did not find in the character's line.
struct CharacterState {
    int room = -1;
    bool online = false;
    int sessions = -1;
    std::vector<std::pair<std::string, std::string>> worn; // slot, name
    std::vector<BackpackItem> backpack;
    std::string json; // the character's whole entry
    int level = -1;
    std::string battle, photo;
    int team = -1;
    std::vector<std::pair<std::string, long long>> numbers; // what the library must read
    std::vector<std::string> rings;                         // ring pictures on the card
};

// Drops each backslash and keeps the next byte as it is, so "\"" gives a quote but "\n" gives "n".
// A lone trailing backslash is kept.
inline std::string jsonUnescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        out += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
    return out;
}

// The world writes one character per JSON line.
inline std::optional<CharacterState> stateOf(const World& w, const std::string& utf8Login) {
    // Matches the line whose first key is the login, compared byte for byte in UTF-8. Returns
    // nullopt with no response, no such line, or no room/online/sessions head, which must appear
    // adjacent and in that order.
    auto res = direct(w).Get("/__world/state");
    if (!res)
        return std::nullopt;
    std::istringstream in(res->body);
    const std::string start = "{\"login\":\"" + utf8Login + "\",";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) != 0)
            continue;
        const std::regex head("\"room\":(\\d+),\"online\":(true|false),\"sessions\":(\\d+)[,}]");
        std::smatch m;
        if (!std::regex_search(line, m, head))
            return std::nullopt;
        CharacterState st;
        st.room = std::stoi(m[1]);
        st.online = m[2] == "true";
        st.sessions = std::stoi(m[3]);
        st.json = line;
        // A JSON string body: any byte but a quote or backslash, or a backslash with the byte
        // after it.
        const std::string str = "\"((?:[^\"\\\\]|\\\\.)*)\"";
        std::smatch worn;
        if (std::regex_search(line, worn, std::regex("\"worn\":\\{([^}]*)\\}"))) {
            const std::string list = worn[1];
            const std::regex pair(str + ":" + str);
            for (std::sregex_iterator it(list.begin(), list.end(), pair), end; it != end; ++it)
                st.worn.emplace_back(jsonUnescape((*it)[1]), jsonUnescape((*it)[2]));
        }
        // Backpack items are taken from anywhere in the line, each needing exactly this key order.
        const std::regex item("\\{\"id\":" + str + ",\"n\":(\\d+),\"name\":" + str +
                              ",\"weight\":(\\d+),\"wearable\":(true|false)\\}");
        for (std::sregex_iterator it(line.begin(), line.end(), item), end; it != end; ++it)
            st.backpack.push_back({jsonUnescape((*it)[1]), (*it)[2], jsonUnescape((*it)[3]),
                                   std::stoi((*it)[4]), (*it)[5] == "true"});
        std::smatch tail;
        // Level, battle, team and photo must appear adjacent and in this order; otherwise they
        // keep their defaults.
        if (std::regex_search(line, tail,
                              std::regex("\"level\":(\\d+),\"battle\":" + str +
                                         ",\"team\":(\\d+),\"photo\":" + str))) {
            st.level = std::stoi(tail[1]);
            st.battle = jsonUnescape(tail[2]);
            st.team = std::stoi(tail[3]);
            st.photo = jsonUnescape(tail[4]);
        }
        std::smatch numbers;
        if (std::regex_search(line, numbers, std::regex("\"numbers\":\\{([^}]*)\\}"))) {
            const std::string list = numbers[1];
            // Keys are word characters; values are integers, possibly negative, read as long long.
            const std::regex pair("\"(\\w+)\":(-?\\d+)");
            for (std::sregex_iterator it(list.begin(), list.end(), pair), end; it != end; ++it)
                st.numbers.emplace_back((*it)[1], std::stoll((*it)[2]));
        }
        std::smatch rings;
        if (std::regex_search(line, rings, std::regex("\"rings\":\\[([^\\]]*)\\]"))) {
            const std::string list = rings[1];
            const std::regex ring(str);
            for (std::sregex_iterator it(list.begin(), list.end(), ring), end; it != end; ++it)
                st.rings.push_back(jsonUnescape((*it)[1]));
        }
        return st;
    }
    return std::nullopt;
}

// The query is appended as given, and the result is an empty string when there is no response.
inline std::string logJson(const World& w, const std::string& query = "") {
    auto res = direct(w).Get("/__world/log" + query);
    return res ? res->body : std::string();
}

inline int logEntryCount(const std::string& json) {
    // Each entry is counted by an object opening with its seq key.
    return occurrences(json, "{\"seq\":");
}

// The text form in which the client captures a page (the old engine's
// serialisation: upper-case tags, its attribute quoting, end tags it
// inserts, CR LF before blocks). Enough of an HTML tree builder for the
// world's pages, so the tests read a page the way the client does.

namespace textform {

// An attribute without '=' has no value, which attribute() writes differently from an empty value.
// Each node owns its children; parent points back to the owning node, and the root's parent is
// null.
struct Node {
    enum Kind { Element, Text, Comment } kind = Element;
    std::string name; // lower case
    std::vector<std::pair<std::string, std::optional<std::string>>> attrs;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
};

inline bool among(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (s == n)
            return true;
    }
    return false;
}

// Void elements never become the current node and are written without children or an end tag.
inline bool isVoid(const std::string& n) {
    return among(n, {"br", "hr", "img", "input", "meta", "link", "base", "area", "param", "col",
                     "frame", "embed", "wbr"});
}

// Block elements close an open P when opened, start on a new CR LF line in the output, and cause
// blank text beside them to be dropped.
inline bool isBlock(const std::string& n) {
    return among(n, {"p",    "div",  "hr",         "table",    "ul",   "ol",     "dl",
                     "li",   "dt",   "dd",         "h1",       "h2",   "h3",     "h4",
                     "h5",   "h6",   "blockquote", "pre",      "form", "center", "address",
                     "body", "head", "fieldset",   "noscript", "menu", "dir"});
}

inline bool isTableStructure(const std::string& n) {
    return among(n, {"table", "tbody", "thead", "tfoot", "tr"});
}

inline std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only these five entities are decoded, in one pass, so "&amp;lt;" becomes "&lt;", not "<". &nbsp;
// becomes the UTF-8 bytes of a no-break space, since the input is already UTF-8.
inline std::string decodeEntities(const std::string& s) {
    static const std::vector<std::pair<std::string, std::string>> named = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool done = false;
        for (const auto& [entity, text] : named) {
            if (s.compare(i, entity.size(), entity) == 0) {
                out += text;
                i += entity.size();
                done = true;
                break;
            }
        }
        if (!done)
            out += s[i++];
    }
    return out;
}

class Builder {
public:
    Builder() { cur_ = &root_; }

    void parse(const std::string& s) {
        std::size_t i = 0;
        while (i < s.size()) {
            // A comment with no "-->" takes the rest of the input as its text.
            if (s.compare(i, 4, "<!--") == 0) {
                const auto end = s.find("-->", i + 4);
                addLeaf(Node::Comment, s.substr(i + 4, end - i - 4));
                i = end == std::string::npos ? s.size() : end + 3;
            } else if (s.compare(i, 2, "<!") == 0) {
                i = std::min(s.size(), s.find('>', i) + 1);
            } else if (s[i] == '<' && i + 1 < s.size() &&
                       (std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '/')) {
                i = tag(s, i);
            } else {
                auto end = s.find('<', i + 1);
                end = end == std::string::npos ? s.size() : end;
                addLeaf(Node::Text, decodeEntities(s.substr(i, end - i)));
                i = end;
            }
        }
    }

    // Only a top-level html element counts, so a page without one captures as empty text.
    const Node* documentElement() const {
        for (const auto& c : root_.children) {
            if (c->kind == Node::Element && c->name == "html")
                return c.get();
        }
        return nullptr;
    }
    bool fostered() const { return fostered_; }

private:
    // The name is the run of letters and digits, lower-cased. Attributes of end tags are parsed
    // and then ignored. Unquoted values end at a blank or '>', and a '/' between attributes is
    // skipped. Returns the index past '>', clamped to the input size.
    std::size_t tag(const std::string& s, std::size_t i) {
        const bool end = s[i + 1] == '/';
        std::size_t j = i + (end ? 2 : 1);
        std::string name;
        while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j])))
            name += s[j++];
        name = lower(name);
        std::vector<std::pair<std::string, std::optional<std::string>>> attrs;
        while (j < s.size() && s[j] != '>') {
            if (std::isspace(static_cast<unsigned char>(s[j])) || s[j] == '/') {
                ++j;
                continue;
            }
            std::string an;
            while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '=' &&
                   s[j] != '>')
                an += s[j++];
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
                ++j;
            std::optional<std::string> value;
            if (j < s.size() && s[j] == '=') {
                ++j;
                while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
                    ++j;
                std::string v;
                if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
                    const char q = s[j++];
                    while (j < s.size() && s[j] != q)
                        v += s[j++];
                    ++j;
                } else {
                    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) &&
                           s[j] != '>')
                        v += s[j++];
                }
                value = decodeEntities(v);
            }
            attrs.emplace_back(lower(an), value);
        }
        if (end)
            close(name);
        else
            open(name, std::move(attrs));
        return std::min(s.size(), j + 1);
    }

    // Climbs to the nearest open element named in names, or to the root when there is none.
    void popTo(std::initializer_list<const char*> names) {
        while (cur_ != &root_ && !among(cur_->name, names))
            cur_ = cur_->parent;
    }

    // Appends the new element under the current node without entering it; the caller decides
    // whether it becomes current.
    Node* push(const std::string& name) {
        auto n = std::make_unique<Node>();
        n->name = name;
        n->parent = cur_;
        Node* raw = n.get();
        cur_->children.push_back(std::move(n));
        return raw;
    }

    // A row or cell gets the wrappers it lacks, so "<table><td>x" builds table, tbody, tr, td.
    void open(const std::string& name,
              std::vector<std::pair<std::string, std::optional<std::string>>> attrs) {
        if (name == "tr") {
            popTo({"table", "tbody", "thead", "tfoot"});
            if (cur_->name == "table")
                cur_ = push("tbody");
        } else if (name == "td" || name == "th") {
            popTo({"tr", "table", "tbody", "thead", "tfoot"});
            if (cur_->name == "table")
                cur_ = push("tbody");
            if (cur_->name != "tr")
                cur_ = push("tr");
        } else if (isBlock(name) && name != "table") {
            // No document type: quirks mode, where a table leaves a P open.
            for (Node* n = cur_; n != &root_ && !among(n->name, {"td", "th", "table"});
                 n = n->parent) {
                if (n->name == "p") {
                    cur_ = n->parent;
                    break;
                }
            }
        }
        Node* el = push(name);
        el->attrs = std::move(attrs);
        if (!isVoid(name))
            cur_ = el;
    }

    // Closes the nearest open element with that name, together with everything opened inside it.
    // An end tag with no open match is ignored, and a non-table end tag does not reach past a cell
    // or table.
    void close(const std::string& name) {
        for (Node* n = cur_; n != &root_; n = n->parent) {
            if (n->name == name) {
                cur_ = n->parent;
                return;
            }
            // Other end tags don't reach out of a table or its cells.
            if (!isTableStructure(name) && name != "td" && name != "th" &&
                among(n->name, {"td", "th", "table"}))
                return;
        }
    }

    // Non-blank text directly inside a table, section or row only sets the flag; the node stays
    // where it was added.
    void addLeaf(Node::Kind kind, const std::string& text) {
        if (kind == Node::Text && isTableStructure(cur_->name) &&
            text.find_first_not_of(" \t\r\n") != std::string::npos)
            fostered_ = true;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->text = text;
        n->parent = cur_;
        cur_->children.push_back(std::move(n));
    }

    // root_ holds the top-level nodes; cur_ is the open element that new nodes go into.
    Node root_;
    Node* cur_;
    bool fostered_ = false;
};

// Attribute names are stored lower case; these are written in mixed case, and all others
// unchanged.
inline std::string attrName(const std::string& n) {
    static const std::vector<std::pair<std::string, std::string>> cased = {
        {"cellspacing", "cellSpacing"},
        {"cellpadding", "cellPadding"},
        {"valign", "vAlign"},
        {"bgcolor", "bgColor"},
        {"colspan", "colSpan"},
        {"nowrap", "noWrap"},
        {"accesskey", "accessKey"},
        {"topmargin", "topMargin"},
        {"leftmargin", "leftMargin"},
        {"alink", "aLink"},
        {"vlink", "vLink"},
        {"maxlength", "maxLength"},
        {"rowspan", "rowSpan"},
        {"tabindex", "tabIndex"},
        {"readonly", "readOnly"},
        {"frameborder", "frameBorder"}};
    for (const auto& [from, to] : cased) {
        if (n == from)
            return to;
    }
    return n;
}

// align and valign are lower-cased, and colours only when they begin with '#'. Values are quoted
// when empty, when they contain a special character, for link and style attributes, and for
// "on..." handlers: bgcolor=#FFCC00 becomes " bgColor=#ffcc00", but href=a.html becomes "
// href=\"a.html\"".
inline std::string attribute(const std::string& name, const std::optional<std::string>& raw) {
    if (!raw)
        return " " + attrName(name);
    std::string v = *raw;
    if (among(name, {"valign", "align"}) ||
        (among(name, {"bgcolor", "color"}) && !v.empty() && v[0] == '#'))
        v = lower(v);
    std::string escaped;
    for (char c : v)
        escaped += c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    const bool quoted = v.empty() || v.find_first_of(" \t\r\n\"'=<>`%") != std::string::npos ||
                        among(name, {"href", "src", "background", "action", "lowsrc", "longdesc",
                                     "usemap", "style"}) ||
                        name.rfind("on", 0) == 0;
    return " " + attrName(name) + "=" + (quoted ? "\"" + escaped + "\"" : escaped);
}

// Empty text also counts as blank.
inline bool blank(const Node& n) {
    return n.kind == Node::Text && n.text.find_first_not_of(" \t\r\n") == std::string::npos;
}

inline bool blockElement(const Node* n) {
    return n && n->kind == Node::Element && isBlock(n->name);
}

inline void write(const Node& n, std::string& out);

// Blank text is dropped inside table structure, html, head, lists and select, or beside a block
// element. Then every kept block element except the first is preceded by CR LF.
inline void writeChildren(const Node& n, std::string& out) {
    std::vector<const Node*> kept;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        const Node* c = n.children[i].get();
        const Node* prev = i ? n.children[i - 1].get() : nullptr;
        const Node* next = i + 1 < n.children.size() ? n.children[i + 1].get() : nullptr;
        if (blank(*c) &&
            (isTableStructure(n.name) || among(n.name, {"html", "head", "ul", "ol", "select"}) ||
             blockElement(prev) || blockElement(next)))
            continue;
        kept.push_back(c);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i && blockElement(kept[i]))
            out += "\r\n";
        write(*kept[i], out);
    }
}

inline void write(const Node& n, std::string& out) {
    switch (n.kind) {
    case Node::Comment:
        out += "<!--" + n.text + "-->";
        return;
    case Node::Text: {
        // Each run of whitespace becomes one blank, including leading and trailing runs; &, < and
        // > are escaped again.
        bool space = false;
        for (char c : n.text) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                space = true;
                continue;
            }
            if (space)
                out += ' ';
            space = false;
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        }
        if (space)
            out += ' ';
        return;
    }
    case Node::Element:
        // Attributes are written in source order. Every non-void element gets an end tag, even if
        // the page left it out.
        out += "<" + upper(n.name);
        for (const auto& [name, value] : n.attrs)
            out += attribute(name, value);
        out += ">";
        if (isVoid(n.name))
            return;
        writeChildren(n, out);
        out += "</" + upper(n.name) + ">";
        return;
    }
}

struct Captured {
    std::string text;
    bool fostered = false; // text the parser had to move out of a table
};

// `page` is a page body as the world sent it (Windows-1251); the result is
// UTF-8.
inline Captured capture(const std::string& page) {
    Builder b;
    // A body that fails conversion parses as empty and captures as empty text.
    b.parse(iconvConvert("CP1251", "UTF-8", page).value_or(""));
    Captured c;
    if (const Node* html = b.documentElement())
        write(*html, c.text);
    c.fostered = b.fostered();
    return c;
}

} // namespace textform

// The client's reading of a captured backpack page, by its markers: positions
// count from 1, a missing marker is at 0, cuts and copies are clamped.
struct BackpackRead {
    bool isBackpack = false;
    std::string weight;
    struct Row {
        std::string name, id, n;
    };
    std::vector<Row> rows;
};

inline BackpackRead readBackpack(std::string t) {
    // at gives a 1-based position, or 0 when the marker is missing. cutThrough drops everything up
    // to the marker's end plus extra more characters; copy takes a 1-based range, clamped to the
    // string.
    const auto at = [](const std::string& s, const std::string& m) -> long long {
        const auto p = s.find(m);
        return p == std::string::npos ? 0 : static_cast<long long>(p) + 1;
    };
    const auto dropFront = [](std::string& s, long long count) {
        if (count > 0)
            s.erase(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(count)));
    };
    const auto cutThrough = [&](std::string& s, const std::string& m, int extra) {
        dropFront(s, at(s, m) + static_cast<long long>(m.size()) - 1 + extra);
    };
    const auto copy = [](const std::string& s, long long from, long long count) {
        from = std::max<long long>(from, 1);
        if (count <= 0 || from > static_cast<long long>(s.size()))
            return std::string();
        return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
    };
    const std::string marker = "<!--Рюкзак-->", weight = "Рюкзак (масса:", blockEnd = "</FONT><BR>",
                      put = "надеть";
    BackpackRead r;
    if (!at(t, marker))
        return r;
    r.isBackpack = true;
    cutThrough(t, weight, 1);
    // Keeps everything before "</B>" except its last character: at is the 1-based position of '<',
    // so at - 1 characters precede it.
    r.weight = copy(t, 1, at(t, "</B>") - 2);
    cutThrough(t, marker, 1);
    // Stops after 25 rows, when no "надеть" remains, or when no block end is found. Blocks without
    // "надеть" are skipped.
    while (at(t, put) && r.rows.size() < 25) {
        const long long end = at(t, blockEnd);
        if (!end)
            break;
        std::string b = copy(t, 1, end);
        cutThrough(t, blockEnd, 1);
        if (!at(b, put))
            continue;
        cutThrough(b, "amp", 1);
        const long long c = at(b, "n="), d = at(b, "amp");
        BackpackRead::Row row;
        // The value after "n=" is taken up to "amp", minus the one character before it. For
        // "n=7&amp" with "n=" at c, '7' is at c + 2, "amp" at c + 4, and the count 1 gives "7".
        row.n = copy(b, c + 2, d - c - 3);
        cutThrough(b, "<A href=\"/encicl/object/", 0);
        // After the encyclopedia link prefix, the id is everything before ".html".
        row.id = copy(b, 1, at(b, ".html") - 1);
        const long long nameAt = at(b, "_blank>");
        row.name = copy(b, nameAt + 7, at(b, "</A>") - nameAt - 7);
        r.rows.push_back(row);
    }
    return r;
}

// The whole login is percent-escaped, and online is sent as 1 or 0; true only on status 200.
inline bool setOnline(const World& w, const std::string& utf8Login, bool online) {
    auto res = direct(w).Post("/__world/set?login=" + percentAll(utf8Login) +
                              "&online=" + (online ? "1" : "0"));
    return res && res->status == 200;
}

// Tags of either case, as pages of the time had them.
inline std::string titleOf(const std::string& page) {
    // Lower-casing keeps every byte in place, so positions found in the copy cut the original. The
    // first "<title>" and the first "</title>" are used, giving "" when either is missing or they
    // are reversed.
    std::string lower = page;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto start = lower.find("<title>");
    const auto end = lower.find("</title>");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    return page.substr(start + 7, end - start - 7);
}

struct BackpackPage {
    int status = 0;
    std::string source;          // as sent, Windows-1251
    textform::Captured captured; // UTF-8
    BackpackRead read;
};

// Status 0 and empty fields mean there was no response; any other body is captured and read
// whatever its status.
inline BackpackPage getBackpackPage(const World& w, const std::string& sid,
                                    const std::string& target,
                                    const std::string& host = "www.tarvo.test") {
    BackpackPage page;
    auto res = proxied(w, host).Get(target, withSession(sid));
    if (!res)
        return page;
    page.status = res->status;
    page.source = res->body;
    page.captured = textform::capture(res->body);
    page.read = readBackpack(page.captured.text);
    return page;
}

// fields are appended unescaped and must start with '&'. status lets a caller expect a refusal
// instead of 200.
inline bool setWorld(const World& w, const std::string& utf8Login, const std::string& fields,
                     int status = 200) {
    auto res = direct(w).Post("/__world/set?login=" + percentAll(utf8Login) + fields);
    return res && res->status == status;
}

// The summary line and the exit code of a test executable.
inline int finish() {
    // Clears the case so it is not left over from the last check; returns 1 when any check failed.
    g_case.clear();
    if (g_failures) {
        std::cerr << g_failures << " check(s) failed\n";
        return 1;
    }
    std::cout << "all world checks passed\n";
    return 0;
}

} // namespace worldtest
