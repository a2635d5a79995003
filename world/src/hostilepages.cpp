/*
 * Generates two very large or deeply nested pages on request, with sizes read from the query.
 * `serveHostilePage` accepts only "/hostile/nested" and "/hostile/big" and returns false for any
 * other path. `numberField` clamps each size, and `backpackBlock` can insert a backpack listing so
 * that the page is also read as one. Text is converted to windows-1251 before the bulk is
 * appended, so sizes count the bytes as sent.
 */
#include "hostilepages.h"

#include "cp1251.h"
#include "wire.h"

#include <algorithm>
#include <string>

namespace world {

namespace {

// Missing, empty, non-digit or longer-than-nine-digit values fall back to the default, so "-5"
// gives the fallback and "200000" with max 100000 gives 100000. Nine digits always fit in a long,
// so `stol` cannot overflow.
long numberField(const Fields& fields, std::string_view name, long fallback, long max) {
    const auto value = fieldValue(fields, name);
    if (!value || value->empty() || value->size() > 9 ||
        !std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::min(std::stol(*value), max);
}

// The backpack page's markers (see pages.cpp) around one item.
std::string backpackBlock() {
    // The listed weight 3/40 matches the single item's weight of 3.
    return "<b>Рюкзак (масса: 3/40)</b>\n<!--Рюкзак-->\n<table><tr><td>"
           "<a href=\"main.pl?set=77&n=501&tmp=1\">надеть</a><td>"
           "<a href=\"/encicl/object/77.html\" target=\"_blank\">Щит бездны</a> (масса: 3)<br>"
           "<font color=\"#555555\">Слот: щит</font><br></table>\n";
}

std::string nestedPage(const Fields& fields) {
    const long depth = numberField(fields, "depth", 4096, 100000);
    const long strays = numberField(fields, "strays", 1000000, 20000000);
    std::string body = fieldValue(fields, "backpack") ? backpackBlock() : std::string();
    // The stray end tags travel as raw script text; the script moves them into a comment
    // whose text closes the comment early, which is how they reach the serialisation bare.
    std::string page = utf8ToCp1251(
        "<html><head><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=windows-1251\"><title>Бездна</title></head><body>" +
        body + "<script type=\"text/plain\" id=\"strays\">");
    // Each end tag is four bytes, so strays=1000000 reserves about 4 MB at once.
    page.reserve(page.size() + std::size_t(strays) * 4 + 1024);
    for (long i = 0; i < strays; ++i)
        page += "</b>";
    // The script builds `depth` nested divs, then removes both the data script and itself, so the
    // serialisation shows only the nested structure.
    page += "</script>\n<script>\n(function () {\n"
            "  var data = document.getElementById('strays');\n"
            "  var at = document.body;\n"
            "  for (var i = 0; i < " +
            std::to_string(depth) +
            "; ++i) { var d = document.createElement('div'); at.appendChild(d); at = d; }\n"
            "  at.appendChild(document.createComment('-->' + data.textContent + '<!--'));\n"
            "  data.parentNode.removeChild(data);\n"
            "  var me = document.currentScript; me.parentNode.removeChild(me);\n"
            "})();\n</script></body></html>\n";
    return page;
}

std::string bigPage(const Fields& fields) {
    const long mb = numberField(fields, "mb", 50, 300);
    const std::string kind = fieldValue(fields, "kind").value_or("");
    std::string head = "<html><head><meta http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=windows-1251\"><title>";
    head += kind == "character" ? "Информация о Громила" : "Большая страница";
    head += "</title></head><body>";
    if (kind == "backpack")
        head += backpackBlock();
    if (kind == "character")
        head += "<b>Громила</b> [10]<br>\n<hr>\n<img src=\"i/ring2.gif\">\n";
    // The head is converted before the filler, so the size check below counts converted bytes.
    std::string page = utf8ToCp1251(head);
    // Filler the engine need not lay out: one comment of the asked size, in bytes as sent.
    const std::size_t size = std::size_t(mb) * 1024 * 1024;
    page.reserve(size + 1024);
    page += "<!--";
    // The filler line is converted once and reused by every call.
    static const std::string line = utf8ToCp1251("Громила бьёт, щит держит; ");
    // The last line appended can overshoot the requested size by up to one line.
    while (page.size() < size)
        page += line;
    page += "--></body></html>\n";
    return page;
}

} // namespace

bool serveHostilePage(const WorldRequest& req, WorldResponse& res) {
    if (req.path.rfind("/hostile/", 0) != 0)
        return false;
    const Fields fields = parseForm(req.query);
    std::string page;
    if (req.path == "/hostile/nested")
        page = nestedPage(fields);
    else if (req.path == "/hostile/big")
        page = bigPage(fields);
    else
        return false;
    // Resetting the response clears any earlier headers and body, so the answer carries only what
    // is set here.
    res = WorldResponse{};
    res.headers.emplace_back("Cache-Control", "no-store");
    res.body = std::move(page); // already in the page's code page
    return true;
}

} // namespace world
