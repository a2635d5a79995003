/*
 * Answers requests for deliberately troublesome pages straight into an httplib response.
 * `serveHostileNet` first catches two information-page logins, then dispatches paths under
 * "/hostile/" by the name after the prefix. The drip and huge answers are streamed by content
 * providers, which httplib calls repeatedly while sending. The other answers are small static
 * pages built by `html`. Any unknown name still answers "ok", so request logs can record it.
 */
#include "hostilenet.h"

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace world {

namespace {

// Paths are compared against this prefix and then sliced after it to get the page name.
constexpr std::string_view kPrefix = "/hostile/";
constexpr std::string_view kHtml = "text/html; charset=windows-1251";

// A drip ends on its own after this, so a client that never gives up can't hold a worker
// thread of the world for good.
constexpr int kDripSeconds = 180;
// Declared size of the huge answer, 300 MiB, sent in 64 KiB pieces.
constexpr std::size_t kHugeBytes = std::size_t(300) * 1024 * 1024;
constexpr std::size_t kHugeChunk = 64 * 1024;

// httplib calls the provider once per byte written, so `offset` counts both bytes and seconds: the
// stream stops after 180 bytes, far short of the 1 MiB it announced.
void dripOneBytePerSecond(httplib::Response& out) {
    out.status = 200;
    // A length the drip never reaches: the client can't tell the answer from a slow but
    // sound one.
    out.set_content_provider(std::size_t(1) << 20, std::string(kHtml),
                             [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset >= std::size_t(kDripSeconds))
                                     return false;
                                 std::this_thread::sleep_for(std::chrono::seconds(1));
                                 // A leading '<' makes the stream start like markup.
                                 const char byte = offset == 0 ? '<' : 'x';
                                 // Stops as soon as the client has gone or a write fails, which
                                 // ends the drip early.
                                 return sink.is_writable() && sink.write(&byte, 1);
                             });
}

// The same 64 KiB chunk is written again and again, with the offset ignored, until httplib has
// sent the declared 300 MiB.
void hugeAnswer(httplib::Response& out) {
    out.status = 200;
    out.set_content_provider(kHugeBytes, std::string(kHtml),
                             [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 // Built once, on the first call, and shared by every later
                                 // answer.
                                 static const std::string filler = [] {
                                     std::string s = "<html><body>";
                                     while (s.size() < kHugeChunk)
                                         s += "Персонаж сейчас в <A href=x>bulk</A> ";
                                     // The repeated text overshoots the chunk size, so it is cut
                                     // back to exactly 64 KiB.
                                     s.resize(kHugeChunk);
                                     return s;
                                 }();
                                 // A request for less than a full chunk, as at the end of the
                                 // body, gets just that many bytes.
                                 const std::size_t n = std::min(length, filler.size());
                                 (void)offset;
                                 return sink.write(filler.data(), n);
                             });
}

void page(httplib::Response& out, const std::string& body) {
    out.status = 200;
    out.set_content(body, std::string(kHtml));
}

std::string html(std::string_view title, std::string_view body) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1251\"><title>" +
           std::string(title) + "</title></head><body>" + std::string(body) + "</body></html>\n";
}

// Alert after alert; once they return (dialogs silenced), a confirm and a prompt, and the
// answers of both are reported to /hostile/report.
std::string alertLoop() {
    // The script's sequence is alerts, then confirm, then prompt, then the report fetch.
    return html("alerts", "<p>alerts</p><script>\n"
                          "for (let i = 0; i < 200; ++i) alert('Alert ' + i);\n"
                          "const c = confirm('Yes?');\n"
                          "const p = prompt('Name?', 'x');\n"
                          "fetch('/hostile/report?confirm=' + c + '&prompt=' + p);\n"
                          "</script>");
}

// Window after window (a thousand unless the address says "n="), each with a script that
// calls home every 200 ms.
std::string windowLoop(const std::string& query) {
    // "n=5" gives 5, while "n=" or "n=x" gives 0. Parsing stops only once the count reaches 1000,
    // so "n=99999" yields 9999.
    int count = 1000;
    const auto at = query.find("n=");
    if (at != std::string::npos) {
        count = 0;
        for (std::size_t i = at + 2;
             i < query.size() && query[i] >= '0' && query[i] <= '9' && count < 1000; ++i)
            count = count * 10 + (query[i] - '0');
    }
    return html(
        "windows",
        "<p>windows</p><script>\n"
        "let opened = 0;\n"
        "for (let i = 0; i < " +
            std::to_string(count) +
            "; ++i) {\n"
            "  const w = window.open('');\n"
            "  if (!w) continue;\n"
            "  ++opened;\n"
            "  try {\n"
            "    w.document.write('<script>setInterval(function () { fetch(\"' +\n"
            "      location.origin + '/hostile/beacon?w=' + i + '\"); }, 200);<\\/script>');\n"
            "    w.document.close();\n"
            "  } catch (e) {}\n"
            "}\n"
            "fetch('/hostile/report?opened=' + opened);\n"
            "</script>");
}

// The main frame is absolute and points at the forum host, while the chat frame stays on the
// current host.
std::string framesetOnOtherHost(const HostTable& hosts) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1251\"><title>Tarvo</title></head>\n"
           "<frameset rows=\"*,190\">\n"
           "<frame name=\"main\" src=\"http://" +
           hosts.name("forum") +
           "/hostile/elsewhere\">\n"
           "<frame name=\"online\" src=\"/ch.pl?online=1&n=&\">\n"
           "</frameset></html>\n";
}

} // namespace

bool serveHostileNet(const HostTable& hosts, const WorldRequest& req, httplib::Response& out) {
    // These two are game paths outside the prefix, so they are checked before the prefix test.
    if (req.path == "/inf.pl" && req.query.find("login=hostile-drip") != std::string::npos) {
        dripOneBytePerSecond(out);
        return true;
    }
    if (req.path == "/inf.pl" && req.query.find("login=hostile-huge") != std::string::npos) {
        hugeAnswer(out);
        return true;
    }
    if (req.path.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    // For "/hostile/report?x=1" the name is "report", because the query is kept separately.
    const std::string_view name = std::string_view(req.path).substr(kPrefix.size());
    if (name == "drip")
        dripOneBytePerSecond(out);
    else if (name == "huge")
        hugeAnswer(out);
    else if (name == "alerts")
        page(out, alertLoop());
    else if (name == "windows")
        page(out, windowLoop(req.query));
    else if (name == "frameset")
        page(out, framesetOnOtherHost(hosts));
    else if (name == "elsewhere")
        page(out, html("elsewhere", "<p>Another site</p><a href=\"/hostile/elsewhere2\">x</a>"));
    else
        // Reports, beacons and anything else: the request log is what tests read.
        page(out, html("ok", "ok"));
    return true;
}

} // namespace world
