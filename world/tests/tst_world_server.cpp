// The world itself: its code page and hosts file, the inspection address reached directly,
// its answers to broken requests, and the executable.
#include "worldtest.h"

using namespace worldtest;

namespace {

// Renders each byte as two lowercase hex digits, so "A\x01" becomes "4101". The buffer holds two
// digits plus the terminator that snprintf writes. The request-log test uses it to build the
// expected body_hex value.
std::string hexOf(const std::string& bytes) {
    std::string out;
    char buf[3];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// Uses iconv as the reference for every single byte 0 to 255. Where iconv gives no result, the
// byte is expected to decode to U+FFFD, which is the three UTF-8 bytes EF BF BD.
void testCodecMatchesIconv() {
    g_case = "codec";
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto expected = iconvConvert("CP1251", "UTF-8", byte);
        const std::string mine = world::cp1251ToUtf8(byte);
        if (expected) {
            CHECK(mine == *expected, "byte " + std::to_string(b) + " decodes like iconv");
            // The round trip is only checked for bytes iconv defines, because a U+FFFD result has
            // no byte to go back to.
            CHECK(world::utf8ToCp1251(mine) == byte,
                  "byte " + std::to_string(b) + " survives a round trip");
        } else {
            CHECK(mine == "\xEF\xBF\xBD", "undefined byte " + std::to_string(b) + " gives U+FFFD");
        }
    }
    // The character between 'a' and 'b' is three UTF-8 bytes but yields a single '?', so
    // replacement happens per character, not per byte.
    CHECK(world::utf8ToCp1251("a中b") == "a?b", "a character outside 1251 becomes '?'");
    // A lone lead byte 0xD0 with no continuation byte after it stands for a cut-off sequence.
    CHECK(world::utf8ToCp1251("x\xD0") == "x?", "a truncated UTF-8 sequence becomes '?'");
}

// Each row is a whole hosts file and its expected outcome. The "override" row expects spaces
// around '=' and CRLF endings to be accepted and the name to be lowercased. Its cookie domain is
// the main host minus its first label (game.example.test gives example.test). The "two labels" row
// shows a two-label host is kept as it is.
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
        // The loader's error text is appended so a mismatch shows why the load went the way it
        // did.
        CHECK(ok == row.ok, "load result (" + error + ")");
        // Whenever load returns false, the error string must not be empty.
        CHECK(ok || !error.empty(), "a refused file says why");
        // Host checks run only when the load succeeded and success was expected; a wrong result
        // has already been reported above.
        if (!ok || !row.ok)
            continue;
        CHECK(hosts.name("main") == row.mainHost, "main host is " + hosts.name("main"));
        CHECK(hosts.kindOf(row.mainHost) == world::HostKind::Main, "main host is recognised");
        CHECK(hosts.cookieDomain() == row.cookieDomain, "cookie domain " + hosts.cookieDomain());
    }
}

// The request is written over a raw socket so that header order, padding and escapes reach the
// server exactly as typed. The test then reads the log back through the inspection address.
void testRequestLog(const World& w) {
    g_case = "log";
    CHECK(direct(w).Post("/__world/clear") != nullptr, "clear");
    // The body mixes raw CP1251 bytes from cp() with a percent escape; the log is checked as hex
    // so every byte is compared exactly.
    const std::string body = "setch=799&text=" + cp("Привет") + "&x=%C7";
    // The target is in absolute form, as a proxy receives it. "a=%41?b" must be logged verbatim:
    // the escape is not decoded and the second '?' stays in the query.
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

    // The expected header value "2" for "X-Alpha:  2 " shows that values are logged trimmed. The
    // query is split at the first '?' only.
    const std::string json = logJson(w);
    CHECK(logEntryCount(json) == 1, "one entry after clear: " + json);
    CHECK(contains(json, "\"method\":\"POST\""), "method");
    CHECK(contains(json, "\"target\":\"http://ysmercity.tarvo.test/city.pl?a=%41?b\""),
          "raw target with escapes and a second '?'");
    CHECK(contains(json,
                   "\"host\":\"ysmercity.tarvo.test\",\"path\":\"/city.pl\",\"query\":\"a=%41?b\""),
          "host, path and query");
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
    // The target carries a raw non-ASCII byte and a double quote. The log shows each byte as one
    // code point, and the quote must be escaped to keep the JSON valid.
    rawExchange(w.port(), "GET http://www.tarvo.test/main.pl?top=" + cp("В") +
                              "\" HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string all = logJson(w);
    CHECK(contains(all, "\"target\":\"http://www.tarvo.test/main.pl?top=\\u00c2\\\"\""),
          "byte 0xC2 and a quote escaped");

    g_case = "log: since";
    std::smatch m;
    // The first "seq" in the log belongs to the POST. Asking for entries since that number must
    // return only the later GET, so "since" is exclusive.
    CHECK(std::regex_search(all, m, std::regex("\"seq\":(\\d+)")), "first entry has a seq");
    if (!m.empty()) {
        const std::string later = logJson(w, "?since=" + m[1].str());
        CHECK(logEntryCount(later) == 1 && contains(later, "top="), "only the later entry");
    }
    // A non-numeric since value is refused with 400 rather than being treated as zero.
    auto bad = direct(w).Get("/__world/log?since=x");
    CHECK(bad && bad->status == 400, "a bad since is refused");
}

// Requests to the direct listener are never logged, even for an unknown inspection path. The same
// path sent through the proxy with a game host is treated as an ordinary game request, so it gets
// 404 and a log entry.
void testInspectionIsNotLogged(const World& w) {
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

    auto res2 = proxied(w, "velnar.test").Get("/");
    CHECK(res2 && res2->status == 404, "hosts without pages yet answer 404");
}

// The rows run in order and share the world's state: each row's expected room and online flag are
// what the earlier rows left behind. Refused rows expect that state to be unchanged, for example
// room 108 is rejected and the room stays 107. The login must be percent-encoded UTF-8; its CP1251
// spelling is not found.
void testSetHook(const World& w) {
    struct Row {
        std::string name, query;
        int status;
        int room;
        bool online;
    };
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
    // The same request sent as a GET is refused with 405 instead of being applied.
    auto get = direct(w).Get("/__world/set?login=demo&room=1");
    CHECK(get && get->status == 405, "set wants POST");
}

// Each row sends raw bytes, some cut off or malformed. After every row the direct state request
// must still get 200, which shows the server survived that input.
void testBadInput(const World& w) {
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
        // Rows with status 0 accept any outcome, including a plain close without an answer.
        if (row.status)
            CHECK(a.status == row.status, "status " + std::to_string(a.status));
        auto alive = direct(w).Get("/__world/state");
        CHECK(alive && alive->status == 200, "the world still answers");
    }
}

// The executable: its one line on stdout, its exits.
void testProcess(const std::string& exe) {
    // These are the three ways the process may be stopped; each is expected to end in exit status
    // 0.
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
        // The "in" pipe feeds the child's stdin and the "out" pipe carries its stdout.
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            CHECK(false, "pipes");
            return;
        }
        const pid_t pid = fork();
        // The child is started with port 0, so the test takes the real port from the printed line
        // instead of choosing one.
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            execl(exe.c_str(), exe.c_str(), "--port", "0", "--exit-on-stdin-eof",
                  static_cast<char*>(nullptr));
            // This runs only if execl fails. _exit skips the stdio flushing and exit handlers
            // copied from the parent.
            _exit(127);
        }
        // The parent closes the child's pipe ends. Without that, read would never see EOF on out,
        // and closing in[1] would not give the child EOF on stdin.
        close(in[0]);
        close(out[1]);
        std::string line;
        char c;
        // Reading one byte at a time stops right after the first newline, so any extra output is
        // left for the check below.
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
        if (row.byStdinEof)
            close(in[1]);
        else
            kill(pid, row.sig);
        // EOF arrives once the child has exited and its stdout is closed, so everything read here
        // is output after the first line.
        while (read(out[0], &c, 1) == 1)
            rest += c;
        int status = 0;
        waitpid(pid, &status, 0);
        CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0, "exits cleanly");
        CHECK(rest.empty(), "exactly one line on stdout, got more: " + rest);
        // In the signal rows the stdin write end is still open, so it is closed here to avoid
        // leaking descriptors across rows.
        if (!row.byStdinEof)
            close(in[1]);
        close(out[0]);
    }

    // 70000 is beyond the 16-bit port range. Each case must exit with code 2.
    const std::vector<std::vector<std::string>> badArgs = {
        {"--port", "seventy"}, {"--port", "70000"}, {"--hosts", "/nonexistent/hosts"}, {"--bogus"}};
    for (const auto& args : badArgs) {
        g_case = "process: bad arguments " + args[0];
        const pid_t pid = fork();
        if (pid == 0) {
            // argv starts with the program path and ends with a null pointer, as execv requires;
            // const_cast is needed because execv takes non-const char pointers.
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            // The child's stderr goes to /dev/null so usage messages don't clutter the test
            // output.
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

// SIGPIPE is ignored so that writing to a socket the server has already closed, as in the
// bad-input rows, returns an error instead of killing the test. The block limits the World's
// lifetime to the four tests that use it. The executable is tested only when its path is given as
// the first argument.
int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    testCodecMatchesIconv();
    testHostsFile();
    {
        World w;
        testRequestLog(w);
        testInspectionIsNotLogged(w);
        testSetHook(w);
        testBadInput(w);
    }
    if (argc > 1)
        testProcess(argv[1]);
    else
        std::cerr << "note: no tarvo-world path given, the executable isn't tested\n";
    return finish();
}
