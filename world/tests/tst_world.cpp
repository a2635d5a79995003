// Tests of the local game world, through its network face: the game's hosts
// reached as a proxy, and the inspection address reached directly.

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

namespace {

// Counts every failed check across all tests; main turns a nonzero count into exit status 1, so
// one run reports all failures instead of stopping at the first.
int g_failures = 0;
std::string g_case; // the table row being checked, for failure messages

// Records a failure and keeps going. The label in brackets appears only while g_case is non-empty,
// which lets a failure name the table row it came from.
void check(bool ok, const std::string& what, int line) {
    if (ok)
        return;
    ++g_failures;
    std::cerr << "FAIL (line " << line << ")" << (g_case.empty() ? "" : " [" + g_case + "]") << ": "
              << what << "\n";
}
// Passes __LINE__ at the call site, so a failure message points at the CHECK in the test, not at
// check() itself.
#define CHECK(cond, what) check((cond), (what), __LINE__)

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Each search restarts one byte past the previous hit, so overlapping matches are all counted:
// "aa" occurs twice in "aaa".
int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Conversions for building test input go through glibc's iconv, not the
// world's own table, so a mistake there can't cancel itself out.
std::optional<std::string> iconvConvert(const char* from, const char* to, const std::string& in) {
    // iconv_open takes the target encoding first and the source second, so the arguments appear
    // here in the opposite order to this function's parameters.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // iconv wants a non-const char**, so it works on a copy of the input rather than on the
    // caller's string.
    std::string input = in;
    // There is one iconv call and no growing loop, so the output buffer must be big enough up
    // front. Four bytes per input byte plus eight covers one 1251 byte becoming up to three UTF-8
    // bytes, and UTF-8 to 1251 only shrinks.
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Any conversion failure, such as an invalid or incomplete sequence or a character the target
    // lacks, yields nullopt and drops the partial output. The codec test relies on this to spot
    // bytes that CP1251 leaves undefined.
    if (r == static_cast<std::size_t>(-1))
        return std::nullopt;
    // outLeft is the unused tail of the buffer, so trimming it leaves exactly the bytes iconv
    // wrote.
    out.resize(out.size() - outLeft);
    return out;
}

// value() throws std::bad_optional_access when the text holds a character that CP1251 lacks, so
// every test literal passed here must be representable in 1251.
std::string cp(const std::string& utf8) {
    return iconvConvert("UTF-8", "CP1251", utf8).value();
}

// Escapes every byte, ASCII letters too: "ab" becomes "%61%62". The 4-byte buffer holds "%XX" plus
// the terminating NUL.
std::string percentAll(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%%%02X", b);
        out += buf;
    }
    return out;
}

// Lower-case, two digits per byte, the same form as the body_hex field that testRequestLog
// compares against.
std::string hexOf(const std::string& bytes) {
    std::string out;
    char buf[3];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// A world in this process, on a free port.
class World {
public:
    // bind(0) lets the system choose a free port and returns it. The loop waits until the server
    // reports it is running, so the first test request can't arrive before it is serving.
    World() : server_(world::HostTable()) {
        port_ = server_.bind(0);
        thread_ = std::thread([this] { server_.run(); });
        while (!server_.isRunning())
            std::this_thread::yield();
    }
    // stop() comes before join(); without it run() would never return and the destructor would
    // block forever.
    ~World() {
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
httplib::Client proxied(const World& w, const std::string& host) {
    httplib::Client cli(host);
    cli.set_proxy("127.0.0.1", w.port());
    cli.set_url_encode(false); // the tests choose every byte of the target
    return cli;
}

// A plain client to the world's own address, used for the /__world/ inspection paths, which only
// answer when reached this way.
httplib::Client direct(const World& w) {
    return httplib::Client("127.0.0.1", w.port());
}

// Sends bytes as they are, ends the sending side and reads the whole answer.
struct RawAnswer {
    // Stays 0 when the connection fails or the answer has no recognisable status line; the
    // bad-input rows that expect status 0 accept exactly that.
    int status = 0;
    std::string text;
};

// Bypasses httplib so a test can send malformed or truncated requests byte for byte.
RawAnswer rawExchange(int port, const std::string& bytes) {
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
    // Reads until the world closes the connection or an error occurs, so the text is the whole
    // answer, not just its first segment.
    while ((n = ::recv(s, buf, sizeof buf, 0)) > 0)
        answer.text.append(buf, static_cast<std::size_t>(n));
    ::close(s);
    // "HTTP/1.1 200 OK" has its status code at offsets 9 to 11; the length check makes sure all
    // three digits are present before they are parsed.
    if (answer.text.rfind("HTTP/1.", 0) == 0 && answer.text.size() > 12)
        answer.status = std::stoi(answer.text.substr(9, 3));
    return answer;
}

// Joins the fields without escaping anything, so the caller decides how every byte is encoded: raw
// 1251, %XX, or deliberately wrong. lastlogin repeats the login, and the enter field carries the
// 1251 bytes of the button label.
std::string loginBody(const std::string& login, const std::string& password) {
    return "login=" + login + "&psw=" + password + "&enter=" + cp("Зайти") + "&lastlogin=" + login;
}

// Logs in with raw 1251 bytes and returns the session id, or "".
std::string logIn(const World& w, const std::string& utf8Login, const std::string& utf8Password) {
    // Posts a login to enter.pl on the main host through the proxy; the session id comes from the
    // Set-Cookie header, not from the page.
    auto res = proxied(w, "www.tarvo.test")
                   .Post("/enter.pl", loginBody(cp(utf8Login), cp(utf8Password)),
                         "application/x-www-form-urlencoded");
    if (!res)
        return {};
    std::smatch m;
    const std::string cookie = res->get_header_value("Set-Cookie");
    // Returns "" both when no cookie was set and when the cookie has no hexadecimal sid, so
    // callers check for an empty id.
    return std::regex_search(cookie, m, std::regex("sid=([0-9a-f]+)")) ? m[1].str() : "";
}

httplib::Headers withSession(const std::string& sid) {
    return {{"Cookie", "sid=" + sid}};
}

// Mirrors one backpack entry of the state JSON. n stays a string because it is compared textually
// with the n the client cuts out of the page.
struct BackpackItem {
    std::string id;
    std::string n;
    std::string name;
    int weight = 0;
    bool wearable = false;
};

// The -1 defaults tell "not found in the JSON" apart from a real 0 room, session count, level or
// team.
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

std::string jsonUnescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        out += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
    return out;
}

// The world writes one character per JSON line.
std::optional<CharacterState> stateOf(const World& w, const std::string& utf8Login) {
    // Fetches the whole state on every call and picks the one line for the login. The login must
    // be the line's first key, written in UTF-8 exactly as the caller spells it.
    auto res = direct(w).Get("/__world/state");
    if (!res)
        return std::nullopt;
    std::istringstream in(res->body);
    // The comma after the closing quote stops a login from matching a longer one that starts with
    // it, such as "demo" against "demo2".
    const std::string start = "{\"login\":\"" + utf8Login + "\",";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) != 0)
            continue;
        // room, online and sessions must appear together and in this order. A line that matches
        // the login but not this pattern gives nullopt rather than a half-filled state.
        const std::regex head("\"room\":(\\d+),\"online\":(true|false),\"sessions\":(\\d+)[,}]");
        std::smatch m;
        if (!std::regex_search(line, m, head))
            return std::nullopt;
        CharacterState st;
        st.room = std::stoi(m[1]);
        st.online = m[2] == "true";
        st.sessions = std::stoi(m[3]);
        st.json = line;
        // Regex for a JSON string literal: a quote, then any run of characters other than a quote
        // or backslash, or backslash-escaped pairs, then a quote. Group 1 is the raw inside,
        // unescaped afterwards.
        const std::string str = "\"((?:[^\"\\\\]|\\\\.)*)\"";
        std::smatch worn;
        // The worn object is read as slot/name pairs in the order the JSON lists them; the
        // dressing tests compare this order against their expected lists.
        if (std::regex_search(line, worn, std::regex("\"worn\":\\{([^}]*)\\}"))) {
            const std::string list = worn[1];
            const std::regex pair(str + ":" + str);
            for (std::sregex_iterator it(list.begin(), list.end(), pair), end; it != end; ++it)
                st.worn.emplace_back(jsonUnescape((*it)[1]), jsonUnescape((*it)[2]));
        }
        // Backpack items are found anywhere on the line by their exact key order: id, n, name,
        // weight, wearable. Their order on the line becomes the backpack order.
        const std::regex item("\\{\"id\":" + str + ",\"n\":(\\d+),\"name\":" + str +
                              ",\"weight\":(\\d+),\"wearable\":(true|false)\\}");
        for (std::sregex_iterator it(line.begin(), line.end(), item), end; it != end; ++it)
            st.backpack.push_back({jsonUnescape((*it)[1]), (*it)[2], jsonUnescape((*it)[3]),
                                   std::stoi((*it)[4]), (*it)[5] == "true"});
        std::smatch tail;
        // level, battle, team and photo must be consecutive. If they aren't, the fields keep their
        // -1 or empty defaults and the checks that use them fail.
        if (std::regex_search(line, tail,
                              std::regex("\"level\":(\\d+),\"battle\":" + str +
                                         ",\"team\":(\\d+),\"photo\":" + str))) {
            st.level = std::stoi(tail[1]);
            st.battle = jsonUnescape(tail[2]);
            st.team = std::stoi(tail[3]);
            st.photo = jsonUnescape(tail[4]);
        }
        std::smatch numbers;
        // Keys are word characters and values are signed integers, read as long long so large
        // money values fit.
        if (std::regex_search(line, numbers, std::regex("\"numbers\":\\{([^}]*)\\}"))) {
            const std::string list = numbers[1];
            const std::regex pair("\"(\\w+)\":(-?\\d+)");
            for (std::sregex_iterator it(list.begin(), list.end(), pair), end; it != end; ++it)
                st.numbers.emplace_back((*it)[1], std::stoll((*it)[2]));
        }
        std::smatch rings;
        // rings is an array of string literals; each one is unescaped like the other strings.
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

// The query is appended as given, for example "?since=5". An unanswered request gives an empty
// string, which counts as zero entries.
std::string logJson(const World& w, const std::string& query = "") {
    auto res = direct(w).Get("/__world/log" + query);
    return res ? res->body : std::string();
}

// Counts entries by their opening "{\"seq\":", one per logged request.
int logEntryCount(const std::string& json) {
    return occurrences(json, "{\"seq\":");
}

// ---------------------------------------------------------------------------
// The text form in which the client captures a page (the old engine's
// serialisation: upper-case tags, its attribute quoting, end tags it
// inserts, CR LF before blocks). Enough of an HTML tree builder for the
// world's pages, so the tests read a page the way the client does.

namespace textform {

// A single node type serves every kind: elements use name, attrs and children, while text and
// comments use only text. An attribute with no value (nullopt) is written back as a bare name,
// like noWrap.
struct Node {
    enum Kind { Element, Text, Comment } kind = Element;
    std::string name; // lower case
    std::vector<std::pair<std::string, std::optional<std::string>>> attrs;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    // The parent pointer is raw and not owning; children are owned through unique_ptr, so every
    // node stays valid as long as the builder's root does.
    Node* parent = nullptr;
};

bool among(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (s == n)
            return true;
    }
    return false;
}

// Void elements never become the current node when opened, and write() gives them no end tag, so
// anything that follows them becomes a sibling.
bool isVoid(const std::string& n) {
    return among(n, {"br", "hr", "img", "input", "meta", "link", "base", "area", "param", "col",
                     "frame", "embed", "wbr"});
}

// Block elements have three roles: opening one closes an open P, writing one puts CR LF in front
// of it, and whitespace-only text next to one is dropped.
bool isBlock(const std::string& n) {
    return among(n, {"p",    "div",  "hr",         "table",    "ul",   "ol",     "dl",
                     "li",   "dt",   "dd",         "h1",       "h2",   "h3",     "h4",
                     "h5",   "h6",   "blockquote", "pre",      "form", "center", "address",
                     "body", "head", "fieldset",   "noscript", "menu", "dir"});
}

// Text directly inside these elements is what a browser would move out of the table; it sets the
// fostered flag, and blank text there is dropped when writing.
bool isTableStructure(const std::string& n) {
    return among(n, {"table", "tbody", "thead", "tfoot", "tr"});
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Decodes only these five named entities; numeric and other references pass through unchanged.
// &nbsp; becomes the UTF-8 no-break space because the capture is UTF-8. It is a single pass, so
// "&amp;lt;" becomes "&lt;", not "<".
std::string decodeEntities(const std::string& s) {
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

// A one-pass tokenizer that builds the tree. cur_ is the innermost open element, and end tags and
// implied tags move it along parent pointers. root_ is a synthetic document node above the html
// element.
class Builder {
public:
    Builder() { cur_ = &root_; }

    // Dispatches on the input: comments are kept, other "<!" declarations such as a doctype are
    // dropped, and '<' starts a tag only when a letter or '/' follows. Everything else is text up
    // to the next '<'.
    void parse(const std::string& s) {
        std::size_t i = 0;
        while (i < s.size()) {
            if (s.compare(i, 4, "<!--") == 0) {
                const auto end = s.find("-->", i + 4);
                // An unterminated comment takes the rest of the input as its text.
                addLeaf(Node::Comment, s.substr(i + 4, end - i - 4));
                i = end == std::string::npos ? s.size() : end + 3;
            } else if (s.compare(i, 2, "<!") == 0) {
                i = std::min(s.size(), s.find('>', i) + 1);
            } else if (s[i] == '<' && i + 1 < s.size() &&
                       (std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '/')) {
                i = tag(s, i);
            } else {
                // The search starts one past i, so a '<' that didn't start a tag stays inside this
                // text run instead of ending it at once.
                auto end = s.find('<', i + 1);
                end = end == std::string::npos ? s.size() : end;
                addLeaf(Node::Text, decodeEntities(s.substr(i, end - i)));
                i = end;
            }
        }
    }

    // Only the first html element directly under the root counts. A page without one captures as
    // empty text.
    const Node* documentElement() const {
        for (const auto& c : root_.children) {
            if (c->kind == Node::Element && c->name == "html")
                return c.get();
        }
        return nullptr;
    }
    bool fostered() const { return fostered_; }

private:
    // Reads the tag name from alphanumeric characters and lower-cases it, then reads attributes up
    // to '>'. It returns the index just past the tag.
    std::size_t tag(const std::string& s, std::size_t i) {
        const bool end = s[i + 1] == '/';
        std::size_t j = i + (end ? 2 : 1);
        std::string name;
        while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j])))
            name += s[j++];
        name = lower(name);
        std::vector<std::pair<std::string, std::optional<std::string>>> attrs;
        while (j < s.size() && s[j] != '>') {
            // Whitespace and '/' between attributes are skipped, so "<br/>" is read like "<br>".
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
                // A quoted value runs to the matching quote, so a '>' inside quotes doesn't end
                // the tag. An unquoted value runs to whitespace or '>'.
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
                // Only attribute values are entity-decoded. An attribute without '=' keeps
                // nullopt, which is what makes it bare when written.
                value = decodeEntities(v);
            }
            attrs.emplace_back(lower(an), value);
        }
        // End tags go through the same attribute reading, but their attributes are dropped.
        if (end)
            close(name);
        else
            open(name, std::move(attrs));
        // If no '>' was found, j is the input size, and the min keeps the next position from
        // running past the end.
        return std::min(s.size(), j + 1);
    }

    // Walks up to the nearest open element with one of the names, or to the root when none is
    // open.
    void popTo(std::initializer_list<const char*> names) {
        while (cur_ != &root_ && !among(cur_->name, names))
            cur_ = cur_->parent;
    }

    // Appends a new element as the last child of the current node and returns it; the caller
    // decides whether it becomes current.
    Node* push(const std::string& name) {
        auto n = std::make_unique<Node>();
        n->name = name;
        n->parent = cur_;
        Node* raw = n.get();
        cur_->children.push_back(std::move(n));
        return raw;
    }

    // Supplies the structure the client's engine implies. A tr directly in a table gets a TBODY in
    // between, which is why captures show TBODY even though the pages never write one.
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
        // Non-void elements become the current node, so what follows is nested inside them until
        // their end tag or an implied close.
        if (!isVoid(name))
            cur_ = el;
    }

    // Closes the nearest open element of that name and makes its parent current. An end tag with
    // no matching open element is ignored.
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

    // Non-blank text whose current node is table structure sets fostered_; the text stays where it
    // is, but the backpack and card checks require the flag to be false.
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

    Node root_;
    Node* cur_;
    bool fostered_ = false;
};

// The client's serialisation writes these attribute names in mixed case; any other name keeps its
// lower-case form. For example, cellspacing becomes cellSpacing.
std::string attrName(const std::string& n) {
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

// A bare attribute is written as its name alone. valign and align values are always lower-cased,
// bgcolor and color values only when they start with '#': "TOP" becomes "top", "#FF0000" becomes
// "#ff0000".
std::string attribute(const std::string& name, const std::optional<std::string>& raw) {
    if (!raw)
        return " " + attrName(name);
    std::string v = *raw;
    if (among(name, {"valign", "align"}) ||
        (among(name, {"bgcolor", "color"}) && !v.empty() && v[0] == '#'))
        v = lower(v);
    std::string escaped;
    for (char c : v)
        escaped += c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    // A value is quoted when it is empty, holds any of these characters, belongs to an address,
    // script or style attribute, or to an event handler whose name starts with "on". So
    // width="100%" is quoted for its '%', while border=0 and target=_blank are not.
    const bool quoted = v.empty() || v.find_first_of(" \t\r\n\"'=<>`%") != std::string::npos ||
                        among(name, {"href", "src", "background", "action", "lowsrc", "longdesc",
                                     "usemap", "style"}) ||
                        name.rfind("on", 0) == 0;
    return " " + attrName(name) + "=" + (quoted ? "\"" + escaped + "\"" : escaped);
}

bool blank(const Node& n) {
    return n.kind == Node::Text && n.text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool blockElement(const Node* n) {
    return n && n->kind == Node::Element && isBlock(n->name);
}

// Declared ahead because write and writeChildren call each other recursively.
void write(const Node& n, std::string& out);

// The first pass drops whitespace-only text inside table structure, html, head, lists and select,
// or next to a block element. The second pass writes the rest, putting CR LF before each block
// element except the first kept child. This is how "<BR>\r\n<HR>" arises.
void writeChildren(const Node& n, std::string& out) {
    std::vector<const Node*> kept;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        const Node* c = n.children[i].get();
        const Node* prev = i ? n.children[i - 1].get() : nullptr;
        const Node* next = i + 1 < n.children.size() ? n.children[i + 1].get() : nullptr;
        // Neighbours are judged among all children, not only the kept ones, so a blank between two
        // inline elements stays even if a dropped blank lies beside it.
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

void write(const Node& n, std::string& out) {
    switch (n.kind) {
    case Node::Comment:
        out += "<!--" + n.text + "-->";
        return;
    // Collapses each whitespace run, newlines included, into one space and keeps a single leading
    // or trailing space: "о   \"A\"" becomes "о \"A\"". The test is applied byte by byte.
    case Node::Text: {
        bool space = false;
        for (char c : n.text) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                space = true;
                continue;
            }
            if (space)
                out += ' ';
            space = false;
            // Text escapes '&', '<' and '>' but not quotes, so "A" in quotes stays as it is in the
            // capture.
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        }
        if (space)
            out += ' ';
        return;
    }
    case Node::Element:
        // The tag name is upper-cased and the attributes keep their source order.
        out += "<" + upper(n.name);
        for (const auto& [name, value] : n.attrs)
            out += attribute(name, value);
        out += ">";
        if (isVoid(n.name))
            return;
        writeChildren(n, out);
        // Every non-void element gets an end tag, including implied ones like TBODY and P elements
        // the source never closed.
        out += "</" + upper(n.name) + ">";
        return;
    }
}

// fostered carries the builder's flag out with the text.
struct Captured {
    std::string text;
    bool fostered = false; // text the parser had to move out of a table
};

// `page` is a page body as the world sent it (Windows-1251); the result is
// UTF-8.
Captured capture(const std::string& page) {
    // The page is converted from 1251 with iconv before parsing. A page that contains a byte
    // undefined in 1251 converts to "" and captures as empty text.
    Builder b;
    b.parse(iconvConvert("CP1251", "UTF-8", page).value_or(""));
    Captured c;
    // Only the html subtree is written, so anything outside it is left out of the capture.
    if (const Node* html = b.documentElement())
        write(*html, c.text);
    c.fostered = b.fostered();
    return c;
}

} // namespace textform

// The client's reading of a captured backpack page, by its markers: positions
// count from 1, a missing marker is at 0, cuts and copies are clamped.
struct BackpackRead {
    // Set only when the list marker is found; without it all other fields stay empty.
    bool isBackpack = false;
    // The weight text exactly as the page shows it, e.g. "12/40", with no numeric parsing.
    std::string weight;
    struct Row {
        std::string name, id, n;
    };
    std::vector<Row> rows;
};

// The page text is taken by value because it is consumed from the front as markers are cut away.
BackpackRead readBackpack(std::string t) {
    // Returns a 1-based position and 0 when missing, the convention of the client's string
    // functions. That is why the arithmetic below subtracts 1.
    const auto at = [](const std::string& s, const std::string& m) -> long long {
        const auto p = s.find(m);
        return p == std::string::npos ? 0 : static_cast<long long>(p) + 1;
    };
    const auto dropFront = [](std::string& s, long long count) {
        if (count > 0)
            s.erase(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(count)));
    };
    // Drops everything through the marker plus extra more characters. A marker "abc" at position 5
    // with extra 1 drops 5+3-1+1 = 8 characters; a missing marker still drops m.size()-1+extra
    // from the front.
    const auto cutThrough = [&](std::string& s, const std::string& m, int extra) {
        dropFront(s, at(s, m) + static_cast<long long>(m.size()) - 1 + extra);
    };
    // 1-based copy: the start is raised to 1, and a non-positive count or a start past the end
    // gives "". substr clips a count that runs past the end.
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
    // After cutting through the heading and the blank after it, the front reads like "12/40)</B>".
    // "</B>" is at position 7, so the copy takes 7-2 = 5 characters: "12/40".
    cutThrough(t, weight, 1);
    r.weight = copy(t, 1, at(t, "</B>") - 2);
    cutThrough(t, marker, 1);
    // Stops at 25 rows, or as soon as no put-on text is left anywhere in the remaining page.
    while (at(t, put) && r.rows.size() < 25) {
        const long long end = at(t, blockEnd);
        if (!end)
            break;
        // The block is everything up to the start of the block end; the cut that follows always
        // consumes it, whether or not it gives a row.
        std::string b = copy(t, 1, end);
        cutThrough(t, blockEnd, 1);
        // Blocks without a put-on link, for items that can't be put on, yield no row.
        if (!at(b, put))
            continue;
        // After cutting through the first "amp" plus one character, the block starts with
        // something like "n=1001&amp;tmp". "n=" is at 1 and "amp" at 8, so the copy starts at 3
        // with 8-1-3 = 4 characters: "1001".
        cutThrough(b, "amp", 1);
        const long long c = at(b, "n="), d = at(b, "amp");
        BackpackRead::Row row;
        row.n = copy(b, c + 2, d - c - 3);
        // The id is what stands between the encyclopedia link prefix and ".html".
        cutThrough(b, "<A href=\"/encicl/object/", 0);
        row.id = copy(b, 1, at(b, ".html") - 1);
        // The text form writes target=_blank without quotes, so the name follows the bare
        // "_blank>" (7 characters) and ends at "</A>".
        const long long nameAt = at(b, "_blank>");
        row.name = copy(b, nameAt + 7, at(b, "</A>") - nameAt - 7);
        r.rows.push_back(row);
    }
    return r;
}

// ---------------------------------------------------------------------------

void testCodecMatchesIconv() {
    // Checks all 256 bytes against glibc. Bytes that iconv rejects are the ones CP1251 leaves
    // undefined; the world must decode them to U+FFFD (EF BF BD), and only defined bytes must
    // survive a round trip.
    g_case = "codec";
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto expected = iconvConvert("CP1251", "UTF-8", byte);
        const std::string mine = world::cp1251ToUtf8(byte);
        if (expected) {
            CHECK(mine == *expected, "byte " + std::to_string(b) + " decodes like iconv");
            CHECK(world::utf8ToCp1251(mine) == byte,
                  "byte " + std::to_string(b) + " survives a round trip");
        } else {
            CHECK(mine == "\xEF\xBF\xBD", "undefined byte " + std::to_string(b) + " gives U+FFFD");
        }
    }
    // Encoding falls back to '?' both for a character outside 1251 and for a UTF-8 sequence cut
    // short at the end.
    CHECK(world::utf8ToCp1251("a中b") == "a?b", "a character outside 1251 becomes '?'");
    CHECK(world::utf8ToCp1251("x\xD0") == "x?", "a truncated UTF-8 sequence becomes '?'");
}

void testHostsFile() {
    struct Row {
        std::string name, file;
        bool ok;
        std::string mainHost, cookieDomain;
    };
    const std::vector<Row> rows = {
        {"defaults", "# nothing\n\n", true, "www.tarvo.test", "tarvo.test"},
        {"override", "main = Game.Example.test\r\nysmer=y.example.test\n", true,
         "game.example.test", "example.test"},
        {"two labels", "main=tarvo.test\n", true, "tarvo.test", "tarvo.test"},
        {"unknown key", "moon=x.test\n", false, "", ""},
        {"no equals", "main\n", false, "", ""},
        {"bad name", "main=www tarvo.test\n", false, "", ""},
    };
    for (const auto& row : rows) {
        g_case = "hosts: " + row.name;
        world::HostTable hosts;
        std::istringstream in(row.file);
        std::string error;
        const bool ok = hosts.load(in, error);
        CHECK(ok == row.ok, "load result (" + error + ")");
        // A refused file must always come with a reason in error.
        CHECK(ok || !error.empty(), "a refused file says why");
        // Host checks are skipped whenever the load result isn't the expected one, since the
        // table's contents are then unknown.
        if (!ok || !row.ok)
            continue;
        CHECK(hosts.name("main") == row.mainHost, "main host is " + hosts.name("main"));
        CHECK(hosts.kindOf(row.mainHost) == world::HostKind::Main, "main host is recognised");
        CHECK(hosts.cookieDomain() == row.cookieDomain, "cookie domain " + hosts.cookieDomain());
    }
}

void testLogin(const World& w) {
    // Each row posts its own body bytes: raw 1251, %XX, '+' for a blank, plain UTF-8, and '&'
    // either unescaped or escaped. The UTF-8 row must fail, so logins are matched as 1251.
    struct Row {
        std::string name, utf8Login, body;
        bool ok;
    };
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
        // The state is read under the row's login before and after, so the session count is
        // compared relative to earlier logins from other rows and tests. For the unknown-login row
        // this checks that the known character is left untouched.
        const auto before = stateOf(w, row.utf8Login);
        auto res = proxied(w, "www.tarvo.test")
                       .Post("/enter.pl", row.body, "application/x-www-form-urlencoded");
        CHECK(res && res->status == 200, "enter.pl answers 200");
        if (!res || !before)
            continue;
        const auto after = stateOf(w, row.utf8Login);
        const std::string cookie = res->get_header_value("Set-Cookie");
        if (row.ok) {
            // The cookie must be exactly the sid, path / and the shared game domain, so every game
            // host receives it.
            CHECK(
                std::regex_search(cookie, std::regex("^sid=[0-9a-f]+; path=/; domain=tarvo.test$")),
                "session cookie for the whole game domain: " + cookie);
            CHECK(contains(res->body, "<frame name=\"main\" src=\"main.pl\">"), "frame main");
            CHECK(contains(res->body, "<frame name=\"online\" src=\"ch.pl?online=1&n=&\">"),
                  "frame online");
            // A good login must set the character online and raise its session count by exactly
            // one.
            CHECK(after && after->online && after->sessions == before->sessions + 1,
                  "character online with one more session");
        } else {
            CHECK(cookie.empty(), "no cookie for a failed login");
            CHECK(contains(res->body, cp("Неверный логин или пароль")), "error text");
            CHECK(!contains(res->body, "<frameset"), "no game page");
            CHECK(after && after->sessions == before->sessions, "no session opened");
        }
        // Both success and failure pages must be declared as windows-1251.
        CHECK(res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
    }
}

void testPagesNeedSession(const World& w) {
    // Without a cookie, or with a sid the world never issued, every host and method must answer
    // 200 with the not-logged-in page rather than an HTTP error.
    struct Row {
        std::string host, method, target, body, cookie;
    };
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
        CHECK(res && res->status == 200, "answers 200");
        CHECK(res && contains(res->body, cp("Вы не авторизованы")), "says not logged in");
    }
}

void testMoves(const World& w) {
    // One character walks through the rooms. Each step depends on the room left by the step
    // before, so the order of the walk matters.
    g_case = "moves: login";
    const std::string sid = logIn(w, "Тестер", "test123");
    CHECK(!sid.empty(), "logged in");
    struct Step {
        std::string host, method, target, body;
        int room;
        std::string roomName;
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
        // The room page shows the room name in bold followed by its location number, compared in
        // 1251 bytes.
        const std::string where =
            cp("<b>" + s.roomName + "</b> (локация " + std::to_string(s.room) + ")");
        CHECK(contains(res->body, where), "room page shows " + s.roomName);
        // When no refusal is expected, both refusal phrasings must be absent, so an unexpected "no
        // such location" can't pass unnoticed.
        if (s.refusal.empty())
            CHECK(!contains(res->body, cp("не пройти")) && !contains(res->body, cp("Локации")),
                  "no refusal on the page");
        else
            CHECK(contains(res->body, cp(s.refusal)), "page says: " + s.refusal);
        // The world's own state must agree with the page, including the unchanged room after a
        // refused move.
        const auto st = stateOf(w, "Тестер");
        CHECK(st && st->room == s.room, "world state room " + std::to_string(st ? st->room : -1));
    }
}

void testMainViewTop(const World& w) {
    // The top parameter must be decoded as 1251, whether raw or percent-escaped. Percent-escaped
    // UTF-8 must come out as an unknown command, and a request with no query counts as understood.
    const std::string sid = logIn(w, "demo", "demo");
    const std::string back = cp("Вернуться");
    struct Row {
        std::string name, method, targetOrBody;
        bool understood;
    };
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
        CHECK(res && contains(res->body, cp("Вы находитесь:")), "main view");
        // The unknown-command text must appear exactly when the row expects the command not to be
        // understood.
        CHECK(res && contains(res->body, cp("Неизвестная команда")) != row.understood,
              row.understood ? "command understood" : "command not understood");
    }

    g_case = "caching";
    auto get = proxied(w, "www.tarvo.test").Get("/main.pl", withSession(sid));
    auto post =
        proxied(w, "www.tarvo.test")
            .Post("/battle.pl", withSession(sid), "battle=5", "application/x-www-form-urlencoded");
    // A GET page may be cached for 600 seconds, while a POST answer must carry no Cache-Control
    // header at all.
    CHECK(get && get->get_header_value("Cache-Control") == "max-age=600",
          "GET pages may be cached");
    CHECK(post && !post->has_header("Cache-Control"), "POST answers carry no caching");
    CHECK(post && contains(post->body, cp("Вы не в бою")), "battle page");
}

void testRequestLog(const World& w) {
    g_case = "log";
    // The log is cleared first, so the one request below must be its only entry.
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    const std::string body = "setch=799&text=" + cp("Привет") + "&x=%C7";
    // A hand-written proxy request that httplib wouldn't send: an absolute target with %41 left
    // undecoded, a second '?', headers in an unusual order, and padding around a header value.
    const std::string request = "POST http://ysmercity.tarvo.test/city.pl?a=%41?b HTTP/1.1\r\n"
                                "Host: ysmercity.tarvo.test\r\n"
                                "X-Zeta: last letter first\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "X-Alpha:  2 \r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) +
                                "\r\n"
                                "Connection: close\r\n\r\n" +
                                body;
    const RawAnswer answer = rawExchange(w.port(), request);
    CHECK(answer.status == 200, "the request is answered");

    const std::string json = logJson(w);
    CHECK(logEntryCount(json) == 1, "one entry after clear: " + json);
    CHECK(contains(json, "\"method\":\"POST\""), "method");
    CHECK(contains(json, "\"target\":\"http://ysmercity.tarvo.test/city.pl?a=%41?b\""),
          "raw target with escapes and a second '?'");
    // The query keeps everything after the first '?', the second '?' included, and escapes stay
    // undecoded.
    CHECK(contains(json,
                   "\"host\":\"ysmercity.tarvo.test\",\"path\":\"/city.pl\",\"query\":\"a=%41?b\""),
          "host, path and query");
    // Headers must be listed in arrival order, with surrounding blanks trimmed ("  2 " becomes
    // "2"), and nothing the world adds itself.
    CHECK(contains(json, "\"headers\":[[\"Host\",\"ysmercity.tarvo.test\"],"
                         "[\"X-Zeta\",\"last letter first\"],"
                         "[\"Content-Type\",\"application/x-www-form-urlencoded\"],"
                         "[\"X-Alpha\",\"2\"],"
                         "[\"Content-Length\",\"" +
                             std::to_string(body.size()) +
                             "\"],"
                             "[\"Connection\",\"close\"]]"),
          "headers in arrival order, and only those");
    CHECK(contains(json, "\"body_hex\":\"" + hexOf(body) + "\""), "body bytes");

    // A raw Cyrillic byte in a target is shown one code point per byte.
    g_case = "log: raw byte in target";
    rawExchange(w.port(), "GET http://www.tarvo.test/main.pl?top=" + cp("В") +
                              "\" HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string all = logJson(w);
    CHECK(contains(all, "\"target\":\"http://www.tarvo.test/main.pl?top=\\u00c2\\\"\""),
          "byte 0xC2 and a quote escaped");

    g_case = "log: since";
    // The first seq in the log belongs to the first entry, so asking for entries since it must
    // return only the later request.
    std::smatch m;
    CHECK(std::regex_search(all, m, std::regex("\"seq\":(\\d+)")), "first entry has a seq");
    if (!m.empty()) {
        const std::string later = logJson(w, "?since=" + m[1].str());
        CHECK(logEntryCount(later) == 1 && contains(later, "top="), "only the later entry");
    }
    // A since value that isn't a number is refused with 400.
    auto bad = direct(w).Get("/__world/log?since=x");
    CHECK(bad && bad->status == 400, "a bad since is refused");
}

void testInspectionIsNotLogged(const World& w) {
    // Every inspection request, including a set and an unknown path, must leave the request log
    // empty. The set here also moves that character to room 1.
    g_case = "inspection";
    auto cli = direct(w);
    CHECK(cli.Post("/__world/clear") != nullptr, "clear");
    cli.Get("/__world/state");
    cli.Get("/__world/log");
    cli.Post("/__world/set?login=demo&room=1");
    cli.Get("/__world/nothing");
    CHECK(logEntryCount(logJson(w)) == 0, "inspection requests leave no entries");

    // Through the proxy, the same path is a game address like any other.
    auto res = proxied(w, "www.tarvo.test").Get("/__world/log");
    CHECK(res && res->status == 404, "a game host has no inspection page");
    CHECK(logEntryCount(logJson(w)) == 1, "and that request is logged");

    // A known host that has no pages yet answers 404 rather than failing the request.
    auto res2 = proxied(w, "velnar.test").Get("/");
    CHECK(res2 && res2->status == 404, "hosts without pages yet answer 404");
}

void testSetHook(const World& w) {
    // Rows are cumulative: each expected room and online flag is the state left by the rows
    // before, so a refused row must leave the previous values in place. Row one sets room 107 and
    // offline, row two sets online, and the later refusals keep both.
    struct Row {
        std::string name, query;
        int status;
        int room;
        bool online;
    };
    // The set hook reads the login as percent-escaped UTF-8; the same name in 1251 is an unknown
    // login (404).
    const std::string tester = percentAll("Тестер");
    const std::vector<Row> rows = {
        {"room and online", "login=" + tester + "&room=107&online=0", 200, 107, false},
        {"online only", "login=" + tester + "&online=1", 200, 107, true},
        {"no such room changes nothing", "login=" + tester + "&room=108&online=0", 400, 107, true},
        {"bad online value", "login=" + tester + "&online=yes", 400, 107, true},
        {"unknown login", "login=" + percentAll("Никто") + "&room=1", 404, 107, true},
        {"login as 1251 isn't UTF-8", "login=" + percentAll(cp("Тестер")) + "&room=1", 404, 107,
         true},
    };
    for (const auto& row : rows) {
        g_case = "set: " + row.name;
        auto res = direct(w).Post("/__world/set?" + row.query);
        CHECK(res && res->status == row.status, "status");
        const auto st = stateOf(w, "Тестер");
        CHECK(st && st->room == row.room && st->online == row.online, "state after");
    }
    // The set hook accepts only POST; a GET gets 405.
    auto get = direct(w).Get("/__world/set?login=demo&room=1");
    CHECK(get && get->status == 405, "set wants POST");
}

void testBadInput(const World& w) {
    // Each row is sent raw. A status of 0 accepts any answer, including a connection that simply
    // closes. After every row the world must still answer an inspection request.
    struct Row {
        std::string name, bytes;
        int status; // 0: the connection may just close
    };
    const std::vector<Row> rows = {
        {"garbage", "GARBAGE\r\n\r\n", 400},
        {"body shorter than announced",
         "POST http://www.tarvo.test/enter.pl HTTP/1.1\r\nContent-Length: 100\r\n\r\nlogin=", 0},
        {"head cut off", "GET http://www.tarvo.test/main.pl HTTP/1.1\r\nHost: www.ta", 0},
        {"overlong target",
         "GET http://www.tarvo.test/?" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"bad chunk",
         "POST http://www.tarvo.test/city.pl HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         400},
        {"huge length",
         "POST http://www.tarvo.test/city.pl HTTP/1.1\r\nContent-Length: "
         "99999999999999999999\r\n\r\n",
         413},
        {"no path", "GET http://www.tarvo.test HTTP/1.1\r\nConnection: close\r\n\r\n", 200},
        {"raw blank in target",
         "GET http://www.tarvo.test/a b HTTP/1.1\r\nConnection: close\r\n\r\n", 404},
        {"cut-off friends query",
         "GET http://www.orvix.test/cgi-bin/orvix/login.pl?login1=qvk&text=demo%0D%", 0},
        {"friends query without a version",
         "GET http://www.orvix.test/cgi-bin/orvix/login.pl?login1=qvk&text=%\r\n\r\n", 0},
        {"unknown host", "GET /city.pl HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         404},
    };
    for (const auto& row : rows) {
        g_case = "bad input: " + row.name;
        const RawAnswer a = rawExchange(w.port(), row.bytes);
        if (row.status)
            CHECK(a.status == row.status, "status " + std::to_string(a.status));
        auto alive = direct(w).Get("/__world/state");
        CHECK(alive && alive->status == 200, "the world still answers");
    }
}

// A JSON string literal for the expected values of the tests: enough for
// the quotes and backslashes the test texts hold.
std::string jsonString(const std::string& utf8) {
    // Escapes only quotes and backslashes, enough for the test texts: "Red> with a leading quote
    // becomes "\"Red>" wrapped in quotes.
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// seq is split off so rows can compare everything after it as one exact string.
struct ChatEntry {
    std::uint64_t seq = 0;
    std::string fields; // the entry after its seq, e.g. "login":"Вася",...}
};

// The world writes one chat line per JSON line.
std::vector<ChatEntry> chatEntries(const World& w) {
    // Lines of /__world/chat that aren't an entry object, such as the list's opening, are skipped.
    // The optional trailing comma separates entries.
    std::vector<ChatEntry> entries;
    auto res = direct(w).Get("/__world/chat");
    if (!res)
        return entries;
    std::istringstream in(res->body);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("\\{\"seq\":(\\d+),(.*\\})(,?)")))
            entries.push_back({std::stoull(m[1]), m[2]});
    }
    return entries;
}

void testChat(const World& w) {
    // Logs in, then clears, so each row must add exactly one chat entry. The rows show a trailing
    // run of '+' being dropped while an escaped %2B at the end stays.
    g_case = "chat: login";
    const std::string sid = logIn(w, "Вася", "vasya");
    CHECK(!sid.empty(), "logged in");
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    struct Row {
        std::string name, host, query;
        bool session;
        std::string color, text; // as recorded, UTF-8
    };
    // 101 trailing pluses, to check that a long run of them is dropped whole.
    const std::string pluses101(101, '+');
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
        CHECK(res && contains(res->body, cp("Вы не авторизованы")) != row.session,
              row.session ? "the chat frame" : "not logged in");
        const auto entries = chatEntries(w);
        // expectedCount grows inside the CHECK, so counting continues even after a failed row; on
        // a mismatch, the entry comparison is skipped.
        CHECK(entries.size() == ++expectedCount, "one more line");
        if (entries.size() != expectedCount)
            continue;
        const ChatEntry& e = entries.back();
        // A line sent without a session is still recorded, with an empty login. Colour and text
        // are recorded exactly as decoded.
        const std::string expected = "\"login\":" + jsonString(row.session ? "Вася" : "") +
                                     ",\"host\":" + jsonString(row.host) +
                                     ",\"color\":" + jsonString(row.color) +
                                     ",\"text\":" + jsonString(row.text) + "}";
        CHECK(e.fields == expected, "recorded " + e.fields + ", wanted " + expected);
        // Sequence numbers must strictly increase from one entry to the next.
        CHECK(e.seq > lastSeq, "sequence numbers grow");
        lastSeq = e.seq;
    }

    g_case = "chat: frame";
    // The online frame lists lines but records none. It shows only lines sent to its own host,
    // with both text and colour HTML-escaped.
    auto frame = proxied(w, "www.tarvo.test").Get("/ch.pl?online=1&n=&77", withSession(sid));
    CHECK(chatEntries(w).size() == expectedCount, "the chat frame records no line");
    CHECK(frame && contains(frame->body, cp("<b>Вася</b>: Привет всем, ё!</font>")),
          "the frame shows a line sent to its host");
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
    CHECK(body && body->get_header_value("Content-Type") == "application/json" &&
              contains(body->body, "{\"lines\":["),
          "an empty list is still JSON");
    // After a clear the sequence continues from the last value rather than starting again.
    proxied(w, "www.tarvo.test").Get("/ch.pl?color=&text=after", withSession(sid));
    const auto after = chatEntries(w);
    CHECK(after.size() == 1 && after[0].seq > lastSeq, "sequence numbers go on after a clear");
    auto post = direct(w).Post("/__world/chat");
    CHECK(post && post->status == 405, "chat wants GET");
}

// Sets a character's online flag through the set hook; true only on a 200 answer.
bool setOnline(const World& w, const std::string& utf8Login, bool online) {
    auto res = direct(w).Post("/__world/set?login=" + percentAll(utf8Login) +
                              "&online=" + (online ? "1" : "0"));
    return res && res->status == 200;
}

// Tags of either case, as pages of the time had them.
std::string titleOf(const std::string& page) {
    // Finds the tags in a lower-cased copy but returns the original bytes; the offsets line up
    // because lower-casing keeps the length. Missing or reversed tags give "".
    std::string lower = page;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto start = lower.find("<title>");
    const auto end = lower.find("</title>");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    return page.substr(start + 7, end - start - 7);
}

void testCharacterInfo(const World& w) {
    // inf.pl needs no session. The login value may be raw 1251, %XX, or '+' for a blank; matching
    // is case-sensitive, and the title repeats the login HTML-escaped even when it isn't found.
    g_case = "inf.pl: setup";
    // The flags and room set here are what the cards are then checked against.
    CHECK(setOnline(w, "Вася", true) && setOnline(w, "Ёжик в тумане", false), "online flags set");
    CHECK(direct(w).Post("/__world/set?login=" + percentAll("Ёжик в тумане") + "&room=5"),
          "room set");
    struct Row {
        std::string name, host, login; // login: the query value as sent
        std::string title;             // UTF-8, after "Информация о "
        bool found;
    };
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
        if (!row.found)
            continue;
        // The state is read under the title's UTF-8 login, which for found rows is the character's
        // own name.
        const auto st = stateOf(w, row.title);
        CHECK(st.has_value(), "state known");
        if (!st)
            continue;
        CHECK(contains(res->body, cp("<b>" + row.title + "</b> [0]")), "name and level");
        CHECK(contains(res->body, cp("(локация " + std::to_string(st->room) + ")")), "room");
        CHECK(contains(res->body, cp(st->online ? "Статус:<td>в игре" : "Статус:<td>не в игре")),
              "online as the world has it");
        // Worn items must appear in slot order: each search starts at the previous hit, and a
        // missing one leaves the start unchanged.
        std::size_t at = 0;
        for (const auto& [slot, name] : st->worn) {
            const auto next = res->body.find(cp(name + "</a>"), at);
            CHECK(next != std::string::npos, "worn " + name + " listed in slot order");
            at = next == std::string::npos ? at : next;
        }
    }
}

void testCityForums(const World& w) {
    // Each city host serves a forum page without a session, titled with its city's name.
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

// The "NAME =y" / "NAME =n" lines of a friends-online answer, in UTF-8.
std::vector<std::string> friendLines(const std::string& page) {
    // Converts the answer to UTF-8 and splits it at '\n'. Only lines ending in "<BR>" whose text
    // ends " =y" or " =n" are kept; the length guard keeps that three-character cut inside the
    // line.
    std::vector<std::string> lines;
    std::istringstream in(iconvConvert("CP1251", "UTF-8", page).value_or(""));
    for (std::string line; std::getline(in, line);) {
        const std::string end = "<BR>";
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
    // Online flags are set first so that every y or n below follows from them.
    g_case = "friends: setup";
    for (const auto& [login, online] :
         std::vector<std::pair<std::string, bool>>{{"Вася", true},
                                                   {"Тестер", false},
                                                   {"Ёжик в тумане", true},
                                                   {"demo", true},
                                                   {"Knight", false}})
        CHECK(setOnline(w, login, online), "online flag of " + login);
    // Names in the text are separated by an escaped CR LF. login1 must be the key; a wrong or
    // missing key gives the refusal text and no lines.
    const std::string nl = "%0D%0A";
    const std::string hedgehogRaw = cp("Ёжик") + "+" + cp("в") + "+" + cp("тумане");
    const std::string hedgehogEscaped =
        percentAll(cp("Ёжик")) + "+" + percentAll(cp("в")) + "+" + percentAll(cp("тумане"));
    struct Row {
        std::string name, query;
        std::vector<std::string> lines; // UTF-8, names HTML-escaped
        bool refused = false;
    };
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
    for (const auto& row : rows) {
        g_case = "friends: " + row.name;
        auto res = proxied(w, "www.orvix.test").Get("/cgi-bin/orvix/login.pl?" + row.query);
        CHECK(res && res->status == 200, "answers 200 without a session");
        if (!res)
            continue;
        const auto lines = friendLines(res->body);
        std::string got;
        for (const auto& l : lines)
            got += "[" + l + "]";
        CHECK(lines == row.lines, "lines " + got);
        CHECK(contains(res->body, cp("Неверный ключ")) == row.refused,
              row.refused ? "says the key is wrong" : "no refusal");
        CHECK(res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
    }

    // Flips one character's online flag and checks that the very next answer reflects it.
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

// Pages of the outside hosts, and that every new address is logged.
void testSitePages(const World& w) {
    // After a clear, every row, the 404s included, must leave exactly one log entry, with host,
    // path and query split at the first '?'.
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
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    for (const auto& row : rows) {
        g_case = "site: " + row.host + row.target;
        auto res = proxied(w, row.host).Get(row.target);
        CHECK(res && res->status == row.status, "status");
        CHECK(res && titleOf(res->body) == cp(row.title), "title");
        // A 200 page must also name itself in its text, between '>' and '<', not only in its
        // title.
        CHECK(res && (row.status != 200 || contains(res->body, cp(">" + row.title + "<"))),
              "the page names itself in its text");
    }
    g_case = "site: log";
    const std::string json = logJson(w);
    CHECK(logEntryCount(json) == static_cast<int>(rows.size()), "one entry per request");
    for (const auto& row : rows) {
        const auto q = row.target.find('?');
        const std::string path = row.target.substr(0, q),
                          query = q == std::string::npos ? "" : row.target.substr(q + 1);
        CHECK(contains(json, "\"host\":\"" + row.host + "\",\"path\":\"" + path +
                                 "\",\"query\":\"" + query + "\""),
              "logged: " + row.host + row.target);
    }
}

// The capture used by the backpack tests, checked on a small page whose text
// form is known, so a fault there can't hide a page's.
void testTextFormExample() {
    g_case = "text form: known page";
    // The source mixes what the capture must normalise: no doctype, upper-case values, unquoted
    // attributes, cells with no TBODY, a P left open, an entity in an address and runs of blanks.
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
    const auto captured = textform::capture(cp(source));
    // Shows the implied TBODY, the mixed-case attribute names, the lower-cased valign and colour,
    // CR LF before each block but not before BR, the collapsed blanks, '&' written "&amp;" and end
    // tags for both P elements.
    const std::string expected =
        "<HTML><BODY><TABLE width=\"100%\" border=0 cellSpacing=0 cellPadding=0><TBODY><TR>"
        "<TD vAlign=top><A href=\"/encicl/object/?id=1&amp;p=2\" target=_blank><B>Щит</B></A>"
        "</TD><TD vAlign=top noWrap><FONT color=#ff0000>x</FONT><BR></TD></TR></TBODY></TABLE>"
        "<BR>\r\n<HR><!--шлем-->\r\n<P class=note>Информация о \"A\" &amp; B </P>\r\n"
        "<P>end</P></BODY></HTML>";
    CHECK(captured.text == expected, "captured as\n" + captured.text);
    CHECK(!captured.fostered, "nothing moved out of the table");
}

// The raw page, its capture and the client's reading of it, kept together for the checks.
struct BackpackPage {
    int status = 0;
    std::string source;          // as sent, Windows-1251
    textform::Captured captured; // UTF-8
    BackpackRead read;
};

// Without an answer, status stays 0 and the reading is empty, so the checks that follow fail
// instead of crashing.
BackpackPage getBackpackPage(const World& w, const std::string& sid, const std::string& target,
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

// What the client reads off the page must be what the world holds: every
// item that can be put on, in order, up to 25; the weight; and a block per
// item.
void checkPageMatchesState(const BackpackPage& page, const CharacterState& st) {
    CHECK(page.status == 200, "answers 200");
    CHECK(page.read.isBackpack, "a backpack page");
    CHECK(!page.captured.fostered, "no text strayed out of a table");
    // The weight is the sum over every backpack item, wearable or not, and the page shows it over
    // a fixed 40.
    int weight = 0;
    std::vector<BackpackItem> wearable;
    for (const auto& item : st.backpack) {
        weight += item.weight;
        if (item.wearable)
            wearable.push_back(item);
    }
    CHECK(page.read.weight == std::to_string(weight) + "/40", "weight text " + page.read.weight);
    // The client reads at most 25 rows, so only the first 25 wearable items can be compared.
    const std::size_t shown = std::min<std::size_t>(wearable.size(), 25);
    CHECK(page.read.rows.size() == shown,
          "rows read: " + std::to_string(page.read.rows.size()) + " of " + std::to_string(shown));
    for (std::size_t i = 0; i < std::min(shown, page.read.rows.size()); ++i) {
        const auto& row = page.read.rows[i];
        const auto& item = wearable[i];
        std::string name = item.name; // the text form writes '&' as "&amp;"
        // Each search starts five past the replacement, skipping the inserted "amp;" so the same
        // '&' isn't replaced again.
        for (auto at = name.find('&'); at != std::string::npos; at = name.find('&', at + 5))
            name.replace(at, 1, "&amp;");
        CHECK(row.id == item.id && row.n == item.n && row.name == name,
              "row " + std::to_string(i + 1) + ": " + row.id + " " + row.n + " " + row.name);
    }
    const std::string& t = page.captured.text;
    // Exactly one weight heading and one list marker must exist, the heading first, because
    // readBackpack cuts through the heading before it looks for the marker.
    const auto list = t.find("<!--Рюкзак-->");
    CHECK(occurrences(t, "<!--Рюкзак-->") == 1 && occurrences(t, "Рюкзак (масса:") == 1 &&
              t.find("Рюкзак (масса:") < list,
          "one weight heading, ahead of the one list marker");
    if (list != std::string::npos) {
        const std::string items = t.substr(list);
        // Every item, wearable or not, ends in one block end after the marker, so the client's
        // cuts stay aligned.
        CHECK(occurrences(items, "</FONT><BR>") == static_cast<int>(st.backpack.size()),
              "one block per item");
        CHECK(occurrences(items, "надеть") == static_cast<int>(wearable.size()),
              "one put-on link per item that can be put on");
    }
    // The put-on text must not appear anywhere else on the page, or the client's loop would keep
    // running on it.
    CHECK(occurrences(t, "надеть") == static_cast<int>(wearable.size()),
          "no other put-on link on the page");
}

std::vector<std::string> namesOf(const std::vector<BackpackItem>& items) {
    std::vector<std::string> names;
    for (const auto& i : items)
        names.push_back(i.name);
    return names;
}

using Worn = std::vector<std::pair<std::string, std::string>>;

void testDressing(const World& w) {
    // A single walk from the starting equipment. A step's request is either a path or an item id
    // that is resolved from the page of the step before, so the steps must run in order and the
    // first one must be a path.
    g_case = "dressing: login";
    const std::string login = "Ёжик в тумане";
    const std::string sid = logIn(w, login, "ёжик");
    CHECK(!sid.empty(), "logged in");
    const std::string helmet = "Шлем новичка", guardHelmet = "Шлем стражника",
                      elixir = "Эликсир жизни", shield = "Щит «Рыцарь & Дракон»",
                      boots = "Сапоги ходока", scroll = "Свиток телепорта", luck = "Кольцо удачи",
                      power = "Кольцо силы", gloves = "Перчатки бойца", sword = "Меч ученика",
                      jacket = "Кожаная куртка";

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
        // front() needs a non-empty request, which every step provides.
        if (target.front() != '/') {
            // The client's put-on address: the row's stored part with the
            // cache-buster of reading time, then "&" and a click-time one.
            target.clear();
            for (const auto& row : last.read.rows) {
                if (row.id == s.request)
                    target = "/main.pl?set=" + row.id + "&n=" + row.n + "&tmp=4821&93";
            }
            CHECK(!target.empty(), "the page offers " + s.request);
            if (target.empty())
                continue;
        }
        last = getBackpackPage(w, sid, target, s.host);
        const auto st = stateOf(w, login);
        CHECK(st.has_value(), "state");
        if (!st)
            continue;
        // The worn and backpack orders are compared exactly, so the world's ordering is part of
        // what is tested.
        CHECK(st->worn == s.worn, "worn after the step: " + st->json);
        CHECK(namesOf(st->backpack) == s.backpack, "backpack after the step: " + st->json);
        checkPageMatchesState(last, *st);
        CHECK(contains(last.captured.text, s.note), "the page says: " + s.note);
    }

    g_case = "dressing: requests are logged";
    // After a clear, one take-off must be the only log entry, with its query as sent.
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    getBackpackPage(w, sid, "/main.pl?setdown=w11&5");
    const std::string log = logJson(w);
    CHECK(logEntryCount(log) == 1 &&
              contains(log, "\"path\":\"/main.pl\",\"query\":\"setdown=w11&5\""),
          "the take-off is in the request log");
}

void testDressingBadInput(const World& w) {
    // The password goes out percent-escaped, so its '&' and '=' survive. Every bad request must
    // still return the backpack page with a note and leave the character's whole JSON line
    // unchanged.
    g_case = "dressing bad input: login";
    const std::string login = "Knight";
    const std::string session = logIn(w, login, "sword%26shield%3D1");
    CHECK(!session.empty(), "logged in");
    const auto before = stateOf(w, login);
    CHECK(before.has_value(), "state");
    // The elixir's number is read from the state, since the test can't assume which n the seeding
    // gave it.
    std::string elixirN;
    for (const auto& item : before ? before->backpack : std::vector<BackpackItem>{}) {
        if (item.id == "elixir1")
            elixirN = item.n;
    }
    struct Row {
        std::string name, target, note;
    };
    // Far beyond any 64-bit range, for both n and the slot number.
    const std::string huge = "99999999999999999999999999999999";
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
        CHECK(page.status == 200 && page.read.isBackpack, "answers with the backpack page");
        CHECK(contains(page.captured.text, row.note), "the page says: " + row.note);
        const auto after = stateOf(w, login);
        CHECK(before && after && after->json == before->json, "nothing changed");
    }

    g_case = "dressing bad input: no session";
    // Without a session, none of these requests may change another character either.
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
    // Bare and cut-off escapes and a setdown with no value must still get a page, not an error
    // status.
    const RawAnswer raw =
        rawExchange(w.port(), "GET http://www.tarvo.test/main.pl?set=%%%&n=%&setdown HTTP/1.1\r\n"
                              "Cookie: sid=" +
                                  session + "\r\nConnection: close\r\n\r\n");
    CHECK(raw.status == 200, "a garbled query still gets a page");
}

void testGeneratedBackpack(const World& w) {
    // Each row replaces the backpack through the set hook: backpack gives wearable items, junk the
    // others. The rows show the two kinds alternating while both last, as in "wowow" for 3 and 2.
    const std::string login = "demo";
    const std::string sid = logIn(w, login, "demo");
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
    std::optional<CharacterState> previous = stateOf(w, login);
    for (const auto& row : rows) {
        g_case = "generated backpack: " + row.name;
        auto res = direct(w).Post("/__world/set?login=" + login + "&" + row.query);
        CHECK(res && res->status == row.status, "status");
        const auto st = stateOf(w, login);
        CHECK(st.has_value(), "state");
        if (!st || !previous)
            continue;
        // A refused row must leave the JSON line unchanged. previous advances only on accepted
        // rows, so refusals are compared with the last good state.
        if (row.status != 200) {
            CHECK(st->json == previous->json, "a refused request changes nothing");
            continue;
        }
        // Replacing the backpack must never touch what is worn.
        CHECK(st->worn == previous->worn, "worn items stay");
        CHECK(st->backpack.size() == row.items, "items: " + std::to_string(st->backpack.size()));
        std::size_t wearable = 0;
        std::string pattern;
        for (const auto& item : st->backpack) {
            wearable += item.wearable;
            if (pattern.size() < row.pattern.size())
                pattern += item.wearable ? 'w' : 'o';
        }
        CHECK(wearable == row.wearable && pattern == row.pattern, "mix " + pattern);
        const BackpackPage page = getBackpackPage(w, sid, "/main.pl?edit=1&9");
        checkPageMatchesState(page, *st);
        previous = st;
    }

    g_case = "generated backpack: every generated item can be put on";
    // The state is read before the put-ons below, when the last row has left 41 items.
    const auto st = stateOf(w, login);
    const BackpackPage page = getBackpackPage(w, sid, "/main.pl?edit=1&10");
    std::size_t worn = 0;
    for (const auto& row : page.read.rows) {
        // Each row's n is read from one page load; an item counts as put on once no backpack item
        // with that n remains.
        getBackpackPage(w, sid, "/main.pl?set=" + row.id + "&n=" + row.n + "&tmp=1&2");
        const auto now = stateOf(w, login);
        worn += now && std::none_of(now->backpack.begin(), now->backpack.end(),
                                    [&](const BackpackItem& i) { return i.n == row.n; });
    }
    CHECK(!page.read.rows.empty() && worn == page.read.rows.size(),
          "each put-on leaves the backpack: " + std::to_string(worn));
    CHECK(st && st->backpack.size() == 41, "the backpack before");
}

// ---------------------------------------------------------------------------
// Character cards, battles, photos and the log analysers.

const std::vector<std::string> kLibraryKeys = {
    "mani",    "mf_krit", "mf_pro_krit", "mf_uv",  "mf_pro_uv", "br_gol",
    "br_korp", "br_nog",  "um_knife",    "um_axe", "um_dubina", "um_asword",
    "pov_min", "pov_max", "art",         "si_min", "si_max"};

// The rings the client knows by their pictures.
const std::vector<std::string> kRingPictures = {"i/ring5.gif", "i/ring2.gif",  "i/ring4.gif",
                                                "i/ring6.gif", "i/ring3.gif",  "i/ring1.gif",
                                                "i/ring7.gif", "i/aring8.gif", "i/ringysmer.gif"};

// A card page as sent, its capture, and whether the capture had to move text out of a table.
struct CardPage {
    int status = 0;
    std::string source;   // Windows-1251
    std::string captured; // UTF-8, the client's text form
    bool fostered = false;
};

// The login goes out percent-escaped in 1251, the way the client sends it.
CardPage getCard(const World& w, const std::string& utf8Login,
                 const std::string& host = "www.tarvo.test") {
    CardPage card;
    auto res = proxied(w, host).Get("/inf.pl?login=" + percentAll(cp(utf8Login)));
    if (!res)
        return card;
    card.status = res->status;
    card.source = res->body;
    const textform::Captured captured = textform::capture(res->body);
    card.captured = captured.text;
    card.fostered = captured.fostered;
    return card;
}

// The game's cuts: a missing marker counts as position -1 or 0, copies are
// clamped, so a broken page reads as garbage instead of failing.
std::string clampedSub(const std::string& s, long long from, long long count) {
    // 0-based, unlike readBackpack: a negative start is raised to 0, and a start past the end or a
    // non-positive count gives "".
    from = std::max<long long>(from, 0);
    if (count <= 0 || from >= static_cast<long long>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

// Does nothing when at lies past the end, which includes npos from a failed find, and clips count
// to what is left.
void eraseClamped(std::string& s, std::size_t at, long long count) {
    if (at < s.size() && count > 0)
        s.erase(at, std::min<std::size_t>(s.size() - at, static_cast<std::size_t>(count)));
}

// The battle chat's reading of the information page's source (1251): the
// log address between "Персонаж сейчас в <A" and ">поединке<", less 8
// characters after the first and 15 before the second. None: "Вы не в бою!".
std::optional<std::string> battleLogRef(const std::string& page) {
    const auto second = page.find(cp(">поединке<"));
    if (second == std::string::npos)
        return std::nullopt;
    const auto at = page.find(cp("Персонаж сейчас в <A"));
    const long long i1 = at == std::string::npos ? -1 : static_cast<long long>(at);
    const long long i2 = static_cast<long long>(second);
    // The start marker is 20 bytes in 1251, so the start is its position plus 28 and the length is
    // i2-i1-43. With the start marker at 100 and the end marker at 160, the copy is 17 bytes from
    // 128.
    return clampedSub(page, i1 + 28, i2 - i1 - 43);
}

struct TeamsRead {
    std::vector<std::string> list1, list2; // the page's second team, its first; UTF-8
};

// Each entry runs from "<B>" through the next ']', minus "</B>": "<B>Name</B> [7]" becomes "Name
// [7]". The loop stops after 100 entries.
std::vector<std::string> teamEntries(std::string s) {
    std::vector<std::string> out;
    while (s.find("<B>") != std::string::npos && out.size() < 100) {
        const auto b = s.find("<B>");
        const auto r = s.find(']');
        std::string entry = r != std::string::npos && r > b ? s.substr(b + 3, r - b - 2) : "";
        if (const auto end = entry.find("</B>"); end != std::string::npos)
            entry.erase(end, 4);
        out.push_back(iconvConvert("CP1251", "UTF-8", entry).value_or("?"));
        // Drops through the ']' and one more character. Without a ']', only one character is
        // dropped, so the loop still moves forward.
        eraseClamped(s, 0, r == std::string::npos ? 1 : static_cast<long long>(r) + 2);
    }
    return out;
}

// The battle chat's reading of the log page's source (1251).
std::optional<TeamsRead> readBattleTeams(std::string t) {
    // A page without the battle-type text isn't a battle log; a log no one fights under reads as
    // nullopt.
    if (t.find(cp("Тип боя")) == std::string::npos)
        return std::nullopt;
    const auto html = t.find("</HTML>");
    // n runs past the end of the page, so each erase below removes from its marker to the end; a
    // missing marker erases nothing.
    const long long n = html == std::string::npos ? 7 : static_cast<long long>(html) + 8;
    eraseClamped(t, t.find(cp("бросили вызов друг другу")), n);
    eraseClamped(t, t.find(cp("dsc>(Бой")), n);
    if (const auto b = t.find("<B>"); b != std::string::npos)
        t.erase(0, b);
    std::string first;
    // The first team is the text up to and including the '<' of the first "</font>"; the rest
    // starts 10 characters after it.
    if (const auto f = t.find("</font>"); f != std::string::npos) {
        first = t.substr(0, f + 1);
        eraseClamped(t, 0, static_cast<long long>(f) + 10);
    } else {
        eraseClamped(t, 0, 9);
    }
    // list1 is read from the text after the "</font>", and list2 from the text before it.
    return TeamsRead{teamEntries(t), teamEntries(first)};
}

// LLONG_MIN stands in for a missing key; no expected value equals it, so a missing key fails its
// check.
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
    // expected lists the values in kLibraryKeys order. The library reads the capture converted
    // back to 1251, as the client hands it over, and both the state and the library must match the
    // figures worked out by hand.
    const auto st = stateOf(w, login);
    const CardPage card = getCard(w, login);
    CHECK(st.has_value() && card.status == 200, "card and state");
    CHECK(!card.fostered, "no text strayed out of a table");
    if (!st)
        return;
    const std::string& t = card.captured;
    const std::string page1251 = cp(t);
    for (std::size_t i = 0; i < kLibraryKeys.size(); ++i) {
        const std::string& key = kLibraryKeys[i];
        const long long read = BD1dll(page1251.c_str(), key.c_str());
        CHECK(numberOf(*st, key) == expected[i],
              key + " in the state: " + std::to_string(numberOf(*st, key)));
        CHECK(read == expected[i], key + " read off the page: " + std::to_string(read));
    }
    CHECK(st->rings == rings, "ring pictures in the state");
    // Each known ring picture must appear once for every ring worn with it, and not at all when
    // none is.
    for (const auto& picture : kRingPictures) {
        const auto worn = std::count(rings.begin(), rings.end(), picture);
        CHECK(occurrences(t, picture) == worn, picture + " once per ring worn");
    }
    // One record comment per worn item, and exactly one for the character.
    CHECK(occurrences(t, "<!--numira:item") == static_cast<int>(st->worn.size()) &&
              occurrences(t, "<!--numira:char") == 1,
          "a record per worn item and one of the character");

    CHECK(contains(t, "<TITLE>Информация о " + login + "</TITLE>"), "title");
    const auto rule = t.find("<HR>");
    // The first rule must not be preceded by a line break, while a later one must be.
    const auto brRule = t.find("<BR>\r\n<HR>");
    CHECK(rule != std::string::npos && brRule != std::string::npos && brRule > rule,
          "a line break before a rule, after the first rule");
    CHECK(!contains(t, "Сила удара:"), "not marked as enhanced");
    // The card must use each of these address forms, bare and rooted, for links and pictures.
    for (const char* marker : {"href=\"/", "href=\"inf.pl?", "src=\"/i/", "src=\"i/"})
        CHECK(contains(t, marker), std::string("address kind ") + marker);
    CHECK(occurrences(t, "href=\"i/main.css\"") == 1, "the style sheet");
    // The client's photo column replaces what stands between the table end
    // and the mark; this is what it puts back in front of the photo-less
    // rest, so without it the layout table would break.
    const std::string tableEnd = "</TBODY></TABLE>", mark = "<!--шлем-->";
    const auto b = t.find(tableEnd), c = t.find(mark);
    CHECK(b != std::string::npos && c != std::string::npos && b < c &&
              t.substr(b + tableEnd.size(), c - b - tableEnd.size()) ==
                  "</TD><TD vAlign=top width=62><TABLE cellSpacing=0 cellPadding=0 "
                  "width=\"100%\" border=0><TBODY><TR>",
          "the table end and the helmet mark, the photo column's place between them");
}

void testCharacterCards(const World& w) {
    // Worked sums for the first key: helmet1 15 + sword1 40 + armor1 25 = 80. Knight adds amulet1
    // 500, giving 580.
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
    for (const auto& row : rows) {
        g_case = "card of " + row.login;
        checkCard(w, row.login, row.numbers, row.rings);
    }

    g_case = "card after dressing";
    const std::string sid = logIn(w, "Тестер", "test123");
    // The page is fetched again before each put-on because the rows shift as items leave the
    // backpack.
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
    // With everything taken off, only the character's own values remain, so mani drops to 0.
    getBackpackPage(w, sid, "/main.pl?setdown=all");
    checkCard(w, "Тестер", {0, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 5, 0, 0, 0}, {});

    g_case = "card pictures";
    // Known picture names under /i/ answer with an image/gif body starting "GIF89a"; an empty
    // name, another extension or another directory gives 404.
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

// fields starts with '&' and is appended as given; the result says whether the status equals the
// expected one, 200 unless stated.
bool setWorld(const World& w, const std::string& utf8Login, const std::string& fields,
              int status = 200) {
    auto res = direct(w).Post("/__world/set?login=" + percentAll(utf8Login) + fields);
    return res && res->status == status;
}

void testBattles(const World& w) {
    // Two characters join battle b1700 on the first team, one of them without naming a team, as
    // the expected lists show; one more joins on team 2, another fights alone in a free-for-all,
    // and one is taken out of any battle.
    g_case = "battle: setup";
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
        const auto ref = battleLogRef(card.source);
        // The address read off the card must match exactly, and none at all is expected for a
        // character out of battle or unknown.
        CHECK(ref == row.ref, "log address " + ref.value_or("(none)"));
        if (!ref || !row.ref)
            continue;
        auto log = proxied(w, row.host).Get("/" + *ref);
        CHECK(log && log->status == 200, "the log answers without a session");
        if (!log)
            continue;
        const auto teams = readBattleTeams(log->body);
        CHECK(teams && teams->list1 == row.list1 && teams->list2 == row.list2, "teams as read");
        CHECK(contains(log->body, cp("dsc>(Бой")) == row.chaos &&
                  contains(log->body, cp("бросили вызов друг другу")) == !row.chaos,
              "the log's opening");
        // substr(12) drops "logs.pl?log=", leaving the battle key. The analyser's team 1 is the
        // page's first team, which is list2.
        auto analysis = proxied(w, row.host).Get("/logs.pl?analiz=" + ref->substr(12) + "&x=1");
        CHECK(analysis && titleOf(analysis->body) == cp("Анализатор боя") &&
                  contains(analysis->body, cp("Команда 1 (" + std::to_string(row.list2.size()))) &&
                  contains(analysis->body, cp("Команда 2 (" + std::to_string(row.list1.size()))),
              "the game's own analyser counts the teams");
        CHECK(analysis && !contains(analysis->body, cp("Тип боя")),
              "the analyser isn't read as a log");
    }

    g_case = "battle: logs nobody fights under";
    // Queries no one fights under must answer 200, or 414 for the 9000-character one, with no log
    // and nothing of the query echoed as markup.
    for (const std::string& query :
         {std::string("log=nobody"), std::string("log="), std::string("analiz=%3Cb%3E"),
          std::string(""), std::string("log=%00%FF&log=b1700"), std::string(9000, 'x')}) {
        auto res = proxied(w, "www.tarvo.test").Get("/logs.pl?" + query);
        CHECK(res && (res->status == 200 || res->status == 414), "answers: " + query.substr(0, 40));
        CHECK(res && (res->status != 200 ||
                      (!contains(res->body, cp("Тип боя")) && !contains(res->body, "<b>"))),
              "no log, and nothing of the query as markup: " + query.substr(0, 40));
    }

    g_case = "battle: battle.pl";
    const std::string sid = logIn(w, "Knight", "sword%26shield%3D1");
    auto page = proxied(w, "www.tarvo.test").Get("/battle.pl", withSession(sid));
    CHECK(page && contains(page->body, cp("Вы в бою, команда 2")) &&
              contains(page->body, "logs.pl?log=b1700"),
          "the battle page shows the battle");

    g_case = "battle: bad settings";
    const auto before = stateOf(w, "demo");
    // Each refused setting must leave the character's JSON line unchanged: a blank or markup in
    // the key, a 33-character key, team 3, a team without a battle, an unknown kind or a kind
    // alone, and a level out of range or not a number.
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
    // Ending every battle and resetting levels; testAnalysers later expects level 0 on the team
    // lists.
    for (const char* login : {"Вася", "demo", "Knight", "Ёжик в тумане"})
        CHECK(setWorld(w, login, "&battle=&level=0"), std::string("left: ") + login);
    CHECK(!battleLogRef(getCard(w, "Knight").source), "the card no longer links a battle");
    auto gone = proxied(w, "www.tarvo.test").Get("/logs.pl?log=b1700");
    // The address still answers, but the page no longer reads as a battle log.
    CHECK(gone && !readBattleTeams(gone->body), "a log nobody fights under has no battle type");
}

void testPhotos(const World& w) {
    // The list is plain 1251 text with one line per photo: the name, one separator and a
    // five-character key, ended by CR LF. A character without a photo must not appear in it.
    g_case = "photos: the list";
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
        if (st->photo.empty()) {
            CHECK(!contains(text, name), "not in the list");
            continue;
        }
        // A line: the name, one separator, the five-character key.
        CHECK(st->photo.size() == 5, "a five-character key");
        const auto line = text.find("\r\n" + name);
        // The line starts either at the very beginning of the text or right after a CR LF;
        // otherwise at stays npos.
        const auto at = text.rfind(name, 0) == 0 ? 0 : line == std::string::npos ? line : line + 2;
        CHECK(at != std::string::npos &&
                  text.compare(at + name.size() + 1, 7, st->photo + "\r\n") == 0,
              "its own line");
        auto page = proxied(w, "www.orvix.test").Get("/orvix/foto/" + st->photo + ".htm");
        CHECK(page && page->status == 200 && contains(page->body, "<IMG src=\"http://") &&
                  contains(page->body, cp(">" + name + "<")),
              "the photo page: a picture and its caption");
    }

    g_case = "photos: a name inside a longer one";
    // The client takes the first occurrence of the name anywhere in the list.
    const auto first = text.find("Knight");
    const std::string key = first == std::string::npos ? "" : text.substr(first + 7, 5);
    const auto knight = stateOf(w, "Knight");
    CHECK(knight && key != knight->photo, "an earlier, longer name: " + key);
    auto other = proxied(w, "www.orvix.test").Get("/orvix/foto/" + key + ".htm");
    CHECK(other && other->status == 200, "and its key has a page too");

    g_case = "photos: unknown";
    // An unknown key, another extension, an empty key, and the list under another extension must
    // all give 404; so must a POST to a photo page.
    for (const char* path : {"/orvix/foto/zzzzz.htm", "/orvix/foto/vas01.jpg", "/orvix/foto/",
                             "/orvix/foto/.htm", "/orvix/foto/all2.txt"}) {
        auto res = proxied(w, "www.orvix.test").Get(path);
        CHECK(res && res->status == 404, path);
    }
    auto post = proxied(w, "www.orvix.test").Post("/orvix/foto/vas01.htm", "", "text/plain");
    CHECK(post && post->status == 404, "GET only");
}

void testAnalysers(const World& w) {
    // Two characters fight in battle z5, one on each team, for the analyser rows below.
    CHECK(setWorld(w, "Вася", "&battle=z5&team=1") && setWorld(w, "Knight", "&battle=z5&team=2"),
          "a battle");
    struct Row {
        std::string name, host, target;
        int status;
        std::string title; // UTF-8
        std::vector<std::string> says;
    };
    // The analyser prefixes; each row's log address is appended raw after them.
    const std::string velnar = "/cgi-bin/analizator.pl?Log=", sh = "/logs/?tarvourl=";
    const std::string tail = "&Score=on&Graph=on&GraphType=1";
    // Level 0 because testBattles reset every level on leaving.
    const std::string teams = "Команда 1 (1): Вася [0]";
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
    // After a clear, every row must leave one log entry naming its host.
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    for (const auto& row : rows) {
        g_case = "analysers: " + row.name;
        auto res = proxied(w, row.host).Get(row.target);
        CHECK(res && res->status == row.status, "status");
        if (!res)
            continue;
        CHECK(titleOf(res->body) == cp(row.title), "title");
        CHECK(res->get_header_value("Content-Type") == "text/html; charset=windows-1251",
              "page charset");
        for (const auto& text : row.says)
            CHECK(contains(res->body, cp(text)), "says " + text);
    }
    g_case = "analysers: log";
    const std::string json = logJson(w);
    CHECK(logEntryCount(json) == static_cast<int>(rows.size()), "one entry per request");
    for (const auto& row : rows)
        CHECK(contains(json, "\"host\":\"" + row.host + "\""), "logged: " + row.host);
    // Ends the battle so that later tests see no one in a battle.
    CHECK(setWorld(w, "Вася", "&battle=") && setWorld(w, "Knight", "&battle="), "battle over");
}

// The executable: its one line on stdout, its exits.
void testProcess(const std::string& exe) {
    // Starts the real executable three times: it must print exactly one listening line naming its
    // port, serve on that port, and exit with 0 on stdin EOF, SIGTERM or SIGINT. Bad arguments
    // must exit with 2.
    struct Row {
        std::string name;
        bool byStdinEof;
        int sig;
    };
    const std::vector<Row> rows = {
        {"stdin EOF", true, 0},
        {"SIGTERM", false, SIGTERM},
        {"SIGINT", false, SIGINT},
    };
    for (const auto& row : rows) {
        g_case = "process: " + row.name;
        // in carries the child's stdin and out its stdout.
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            CHECK(false, "pipes");
            return;
        }
        const pid_t pid = fork();
        // In the child: wire up the pipes and close the parent's ends; _exit(127) runs only if
        // exec fails.
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            execl(exe.c_str(), exe.c_str(), "--port", "0", "--exit-on-stdin-eof",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes the child's ends, so closing in[1] gives the child EOF, and reading
        // out ends when the child exits.
        close(in[0]);
        close(out[1]);
        std::string line;
        char c;
        // Reads one byte at a time up to the first newline, so nothing after the first line is
        // consumed here.
        while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
            line += c;
        std::smatch m;
        const bool listening = std::regex_match(
            line, m, std::regex("tarvo-world listening on 127\\.0\\.0\\.1:(\\d+)\n"));
        CHECK(listening, "listening line: " + line);
        if (listening) {
            httplib::Client cli("127.0.0.1", std::stoi(m[1]));
            auto res = cli.Get("/__world/state");
            CHECK(res && res->status == 200, "serves on the printed port");
        }
        std::string rest;
        // For the signal rows stdin stays open, so the exit must come from the signal alone.
        if (row.byStdinEof)
            close(in[1]);
        else
            kill(pid, row.sig);
        // Anything printed after the first line, up to EOF, counts as extra output.
        while (read(out[0], &c, 1) == 1)
            rest += c;
        int status = 0;
        waitpid(pid, &status, 0);
        CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0, "exits cleanly");
        CHECK(rest.empty(), "exactly one line on stdout, got more: " + rest);
        // For the signal rows, stdin's write end is closed only after the child has been waited
        // for.
        if (!row.byStdinEof)
            close(in[1]);
        close(out[0]);
    }

    // A port that isn't a number, one out of range, a missing hosts file, and an unknown option.
    const std::vector<std::vector<std::string>> badArgs = {
        {"--port", "seventy"}, {"--port", "70000"}, {"--hosts", "/nonexistent/hosts"}, {"--bogus"}};
    for (const auto& args : badArgs) {
        g_case = "process: bad arguments " + args[0];
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            // Usage messages go to /dev/null to keep them out of the test output.
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 2, "usage error exit code 2");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Writes to a closed socket or pipe then return an error instead of killing the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // These tests need no running world.
    testCodecMatchesIconv();
    testHostsFile();
    testTextFormExample();
    {
        // One world serves every test below, in order, and the tests rely on what earlier ones
        // leave behind: logins, online flags, rooms, worn items and battles.
        World w;
        testLogin(w);
        testPagesNeedSession(w);
        testMoves(w);
        testMainViewTop(w);
        testRequestLog(w);
        testInspectionIsNotLogged(w);
        testSetHook(w);
        testChat(w);
        testCharacterInfo(w);
        testCharacterCards(w);
        testBattles(w);
        testPhotos(w);
        testAnalysers(w);
        testCityForums(w);
        testFriendsOnline(w);
        testSitePages(w);
        testDressing(w);
        testDressingBadInput(w);
        testGeneratedBackpack(w);
        testBadInput(w);
    }
    // The executable's path is the first argument; without it the process test is skipped with a
    // note.
    if (argc > 1)
        testProcess(argv[1]);
    else
        std::cerr << "note: no tarvo-world path given, the executable isn't tested\n";
    g_case.clear();
    // Any failed check makes the exit status 1, after every test has run.
    if (g_failures) {
        std::cerr << g_failures << " check(s) failed\n";
        return 1;
    }
    std::cout << "all world checks passed\n";
    return 0;
}
