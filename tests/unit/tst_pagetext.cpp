/*
 * Checks the text form into which page trees are written back. OldOuterHtml turns a DomTree into
 * upper-case tags with rewritten attribute names, values and quoting, folded white space and CRLF
 * breaks before blocks. CapturedPageText gathers one such entry per HTML element, under a length
 * limit. ParseSerializedHtml reads an engine's lower-case serialisation back into a tree. Trees
 * come either from DomNode literals built by the helpers below and passed through
 * DomTree::fromNodes, or from parsed strings. The parser tests feed truncated, mutated, deeply
 * nested and stray-end-tag input and check that a tree comes back whole and that its text stays
 * bounded.
 */
#include "core/domtree.h"
#include "core/pagetext.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace orvix;

namespace {

using Attrs = QList<std::pair<QString, QString>>;

// Builds an element node with its attributes in the given order; the expected texts below list
// attributes in that same order.
DomNode el(const char* name, Attrs attrs, QList<DomNode> children = {}) {
    DomNode n;
    n.name = QString::fromUtf8(name);
    n.attributes = std::move(attrs);
    n.children = std::move(children);
    return n;
}
// Element without attributes; the children are moved on into the full overload.
DomNode el(const char* name, QList<DomNode> children = {}) {
    return el(name, Attrs{}, std::move(children));
}
// Text node stored exactly as given, so blanks and newlines reach the writer unchanged and the
// writer's folding of them can be checked.
DomNode tx(const QString& text) {
    DomNode n;
    n.kind = DomNode::Kind::Text;
    n.text = text;
    return n;
}
// Comment node; the item row shows it written back as <!--text--> with no break before it.
DomNode cm(const QString& text) {
    DomNode n;
    n.kind = DomNode::Kind::Comment;
    n.text = text;
    return n;
}
std::pair<QString, QString> at(const char* name, const QString& value) {
    return {QString::fromUtf8(name), value};
}
// Shorthand so the Cyrillic literals in this file are read as UTF-8.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A table row with a link, a picture and a bold name, as Chromium parses it inside BODY.
DomNode itemRow() {
    // The whitespace-only text nodes between cells and after elements are kept as a parser leaves
    // them, so the writer's dropping of them is exercised. The same tree is compared against a
    // parsed serialisation in engineSerialisationReadsBackToTheSameText.
    return el(
        "BODY",
        {el("TABLE",
            {at("width", s("100%")), at("border", s("0")), at("cellspacing", s("0")),
             at("cellpadding", s("0"))},
            {tx(s("\n ")),
             el("TBODY",
                {el("TR",
                    {tx(s("\n  ")),
                     el("TD", {at("valign", s("TOP"))},
                        {el("A",
                            {at("href", s("/encicl/object/?id=1&p=2")), at("target", s("_blank"))},
                            {el("B", {tx(s("Щит"))})})}),
                     tx(s("\n  ")),
                     el("TD", {at("valign", s("top")), at("nowrap", QString())},
                        {el("FONT", {at("color", s("#FF0000"))}, {tx(s("x"))}), el("BR")}),
                     tx(s("\n "))}),
                 tx(s("\n"))})}),
         tx(s("\n")), el("BR"), tx(s("\n")), el("HR"), tx(s("\n")), cm(s("шлем")), tx(s("\n")),
         el("P", {at("class", s("note"))}, {tx(s("Информация о   \"A\" & B\n"))}),
         el("P", {tx(s("end"))})});
}

} // namespace

// Registers DomNode as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(DomNode)

class TestPageText : public QObject {
    Q_OBJECT
private slots:
    void writesTheOldForm_data();
    void writesTheOldForm();
    void capturedTextKeepsOnlyHtmlElements();
    void engineSerialisationReadsBackToTheSameText();
    void hostileSerialisationsNeverCrash();
    void deepTreesNeitherCrashNorRecurse();
    void rawTextEndsOnlyAtItsOwnEndTag_data();
    void rawTextEndsOnlyAtItsOwnEndTag();
    void strayEndTagsUnderDeepNesting();
    void textOverTheLimitIsNotRead();
};

// Each row pairs a built tree with the exact text OldOuterHtml must give at indent 0. Across the
// rows, tag names are upper case and some attribute names gain inner capitals (cellSpacing,
// vAlign, bgColor). Some values are lower-cased (top, #ff0000, center), and & in values and text
// becomes &amp;. A CRLF goes before block elements, but not before a first child or inside table
// structure.
void TestPageText::writesTheOldForm_data() {
    QTest::addColumn<DomNode>("tree");
    QTest::addColumn<QString>("text");

    // Whitespace-only text between cells vanishes, and the three blanks and trailing newline in
    // the note each collapse to one blank. The empty nowrap value is written bare, and of the
    // table's attributes only width="100%" keeps its quotes.
    QTest::newRow("item row")
        << itemRow()
        << s("<BODY><TABLE width=\"100%\" border=0 cellSpacing=0 cellPadding=0><TBODY><TR><TD "
             "vAlign=top><A href=\"/encicl/object/?id=1&amp;p=2\" "
             "target=_blank><B>Щит</B></A></TD><TD vAlign=top noWrap><FONT "
             "color=#ff0000>x</FONT><BR></TD></TR></TBODY></TABLE><BR>\r\n<HR><!--шлем-->\r\n<P "
             "class=note>Информация о \"A\" &amp; B </P>\r\n<P>end</P></BODY>");
    // The newline text between HEAD and BODY becomes a CRLF; LINK, like FRAME and IMG below, gets
    // no end tag.
    QTest::newRow("head and body")
        << el("HTML",
              {el("HEAD", {el("TITLE", {tx(s("Информация о Вася"))}),
                           el("LINK", {at("rel", s("stylesheet")), at("type", s("text/css")),
                                       at("href", s("i/main.css"))})}),
               tx(s("\n")), el("BODY", {at("bgcolor", s("#EEEEEE"))}, {tx(s("x"))})})
        << s("<HTML><HEAD><TITLE>Информация о Вася</TITLE><LINK rel=stylesheet type=text/css "
             "href=\"i/main.css\"></HEAD>\r\n<BODY bgColor=#eeeeee>x</BODY></HTML>");
    // An & in a src value becomes &amp; and the value stays quoted, while rows=*,150 goes out
    // unquoted.
    QTest::newRow("frameset")
        << el("FRAMESET", {at("rows", s("*,150"))},
              {tx(s("\n")), el("FRAME", {at("name", s("main")), at("src", s("main.pl"))}),
               el("FRAME", {at("name", s("online")), at("src", s("ch.pl?online=1&n=&"))})})
        << s("<FRAMESET rows=*,150><FRAME name=main src=\"main.pl\"><FRAME name=online "
             "src=\"ch.pl?online=1&amp;n=&amp;\"></FRAMESET>");
    // Quoting traced per attribute: an empty alt is written alt="", and a double quote in a value
    // becomes &quot; while the single quote stays. name, align, width and http-equiv go bare, but
    // onclick, style and data-x are quoted even for plain values.
    QTest::newRow("attribute quoting")
        << el("IMG", {at("alt", QString()), at("title", s("a\"b'c")), at("name", s("a&b")),
                      at("onclick", s("go()")), at("style", s("color:red")), at("data-x", s("1")),
                      at("align", s("CENTER")), at("width", s("50")), at("http-equiv", s("x"))})
        << s("<IMG alt=\"\" title=\"a&quot;b'c\" name=a&amp;b onclick=\"go()\" style=\"color:red\" "
             "data-x=\"1\" align=center width=50 http-equiv=x>");
    // In text, < > and & are escaped and a no-break space becomes &nbsp;, but double quotes are
    // left as they are.
    QTest::newRow("text escapes") << el("P", {tx(s("a < b > c & d\u00a0e \"q\""))})
                                  << s("<P>a &lt; b &gt; c &amp; d&nbsp;e \"q\"</P>");
    // SCRIPT content is written raw, with < and && untouched and its newline kept; PRE keeps its
    // blanks and newline but still escapes <.
    QTest::newRow("script raw, pre kept")
        << el("DIV",
              {el("SCRIPT", {tx(s("if (a<b && c) {}\n  x"))}), el("PRE", {tx(s("  a  <\n b"))})})
        << s("<DIV><SCRIPT>if (a<b && c) {}\n  x</SCRIPT>\r\n<PRE>  a  &lt;\n b</PRE></DIV>");
    // White space between two inline elements is kept as a single blank instead of being dropped.
    QTest::newRow("inline white space stays")
        << el("P", {el("B", {tx(s("a"))}), tx(s(" \n ")), el("I", {tx(s("b"))})})
        << s("<P><B>a</B> <I>b</I></P>");
    // The first LI loses its end tag because another LI follows; the last one keeps </LI>.
    QTest::newRow("lists lose inner end tags")
        << el("UL", {tx(s("\n")), el("LI", {tx(s("a"))}), tx(s("\n")), el("LI", {tx(s("b"))})})
        << s("<UL><LI>a\r\n<LI>b</LI></UL>");
    // A DT or DD loses its end tag when another DT or DD follows; the last DT is followed by a DIV
    // and so keeps </DT>.
    QTest::newRow("definition list keeps the last end tag")
        << el("DL",
              {el("DT", {tx(s("a"))}), el("DD", {tx(s("b"))}), el("DT", {tx(s("c"))}), el("DIV")})
        << s("<DL><DT>a\r\n<DD>b\r\n<DT>c</DT>\r\n<DIV></DIV></DL>");
    // Here </LI> is dropped before the DD, but </DD> is kept before the LI, and the last LI keeps
    // its end tag before P.
    QTest::newRow("list items of two lists in one parent")
        << el("DIV",
              {el("LI", {tx(s("a"))}), el("DD", {tx(s("b"))}), el("LI", {tx(s("c"))}), el("P")})
        << s("<DIV><LI>a\r\n<DD>b</DD>\r\n<LI>c</LI>\r\n<P></P></DIV>");
    // DIV is the TD's first child, so no CRLF precedes it; TABLE gets one, but nothing inside the
    // table does.
    QTest::newRow("no break as first child or in a table")
        << el("TD", {el("DIV", {tx(s("a"))}), el("TABLE", {el("TBODY", {el("TR")})})})
        << s("<TD><DIV>a</DIV>\r\n<TABLE><TBODY><TR></TR></TBODY></TABLE></TD>");
}

// Builds the tree from the literal and compares the whole written text at indent 0.
void TestPageText::writesTheOldForm() {
    QFETCH(DomNode, tree);
    QFETCH(QString, text);
    const auto built = DomTree::fromNodes(tree);
    QCOMPARE(OldOuterHtml(*built, 0), text);
}

// Each entry is two blanks, the element's OldOuterHtml text and a CRLF.
void TestPageText::capturedTextKeepsOnlyHtmlElements() {
    const DomNode page = el("HTML", {el("HEAD"), el("BODY", {tx(s("x"))})});
    // value_or turns a too-long nullopt into a visible marker in the failure message.
    QCOMPARE(CapturedPageText(*DomTree::fromNodes(page)).value_or(s("(too long)")),
             s("  <HTML><HEAD></HEAD>\r\n<BODY>x</BODY></HTML>\r\n"));
    // The comparison is exact: an XML document's lower-case root is not kept.
    QCOMPARE(
        CapturedPageText(*DomTree::fromNodes(el("html", {el("body")}))).value_or(s("(too long)")),
        QString());
    // Every element is visited: a second HTML element inside gets its own entry.
    const DomNode nested = el("HTML", {el("BODY", {el("HTML")})});
    // The outer entry comes first and already contains the inner HTML; the inner one follows as
    // its own entry.
    QCOMPARE(CapturedPageText(*DomTree::fromNodes(nested)).value_or(s("(too long)")),
             s("  <HTML><BODY><HTML></HTML></BODY></HTML>\r\n  <HTML></HTML>\r\n"));
}

// The lower-case serialisation is parsed under a BODY root and must write out exactly as the
// hand-built item row does. Value quotes, &amp; in the href, and the case of names and values all
// come back to the same old form.
void TestPageText::engineSerialisationReadsBackToTheSameText() {
    // The item row as the engine serialises it: lower case, every value quoted, escapes.
    const QString outer =
        s("<body><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n "
          "<tbody><tr>\n  <td valign=\"TOP\"><a href=\"/encicl/object/?id=1&amp;p=2\" "
          "target=\"_blank\"><b>Щит</b></a></td>\n  <td valign=\"top\" nowrap=\"\"><font "
          "color=\"#FF0000\">x</font><br></td>\n </tr>\n</tbody></table>\n<br>\n<hr>\n"
          "<!--шлем-->\n<p class=\"note\">Информация о   \"A\" &amp; B\n</p><p>end</p></body>");
    const auto parsed = ParseSerializedHtml(s("BODY"), outer);
    QVERIFY(parsed);
    QCOMPARE(OldOuterHtml(*parsed, 0), OldOuterHtml(*DomTree::fromNodes(itemRow()), 0));

    // Raw text runs to its own end tag; attribute quotes of either kind; a title with "&quot;".
    const auto raw = ParseSerializedHtml(
        s("HTML"), s("<html><head><script>if (a<b && c) { x = '</p>'; }</script>"
                     "<style>a>b{}</style></head><body title=\"a&quot;b\" id='x y'>"
                     "<textarea>  a &lt; b</textarea></body></html>"));
    QVERIFY(raw);
    // The single-quoted id comes out double-quoted because of its blank, &quot; in title stays
    // &quot;, and the '</p>' inside the script does not end it.
    QCOMPARE(CapturedPageText(*raw).value_or(s("(too long)")),
             s("  <HTML><HEAD><SCRIPT>if (a<b && c) { x = '</p>'; }</SCRIPT><STYLE>a>b{}</STYLE>"
               "</HEAD>\r\n<BODY title=\"a&quot;b\" id=\"x y\"><TEXTAREA>  a &lt; b</TEXTAREA>"
               "</BODY></HTML>\r\n"));
}

// Only the intact page and the empty input have fixed results, the empty one giving nullptr; every
// other input must either give no tree or a tree CapturedPageText can walk.
void TestPageText::hostileSerialisationsNeverCrash() {
    QString outer = s("<html><body><table><tbody><tr><td><a href=\"x?a=1&amp;b=2\">ссылка</a>"
                      "<!--c--><script>x</script><br></td></tr></tbody></table></body></html>");
    QVERIFY(ParseSerializedHtml(s("HTML"), outer));
    QCOMPARE(ParseSerializedHtml(s("HTML"), QString()), nullptr);
    // Every truncation, stray end tags, unterminated tags, comments and quotes.
    for (qsizetype n = 1; n <= outer.size(); ++n)
        if (const auto t = ParseSerializedHtml(s("HTML"), outer.left(n)))
            (void)CapturedPageText(*t);
    // Fragments with unmatched end tags, unclosed quotes and comments, unterminated raw text,
    // doubled angle brackets, an empty end tag, a doctype and a digit after <.
    for (const char* junk : {"</p></p><p>", "<a href=\"x", "<!--", "<script>no end", "<<<>>>",
                             "<a b=c d='e' f>", "</>", "<!doctype html><html>", "<1>"})
        if (const auto t = ParseSerializedHtml(s("HTML"), s(junk)))
            (void)CapturedPageText(*t);
    // A fixed seed makes the 20000 mutated inputs the same on every run.
    QRandomGenerator rng(20261211);
    const QString alphabet = s("<>/!-\"'= abHTML&;");
    for (int round = 0; round < 20000; ++round) {
        QString junk = outer;
        // Each round overwrites four random positions of the intact page with markup characters or
        // letters of the root name.
        for (int k = 0; k < 4; ++k)
            junk[rng.bounded(junk.size())] = alphabet[rng.bounded(alphabet.size())];
        // The captured text may be at most four times the input plus 16 characters, checking that
        // output stays linear in the input.
        if (const auto t = ParseSerializedHtml(s("HTML"), junk))
            QVERIFY(CapturedPageText(*t).value_or(QString()).size() <= 4 * junk.size() + 16);
    }
}

// 100000 nested DIVs, each closed; the tree must be parsed and written out whole at that depth.
void TestPageText::deepTreesNeitherCrashNorRecurse() {
    const int depth = 100000;
    const QString outer =
        s("<html>") + s("<div>").repeated(depth) + s("</div>").repeated(depth) + s("</html>");
    const auto tree = ParseSerializedHtml(s("HTML"), outer);
    QVERIFY(tree);
    const QString text = OldOuterHtml(*tree, 0);
    QVERIFY(text.startsWith(s("<HTML><DIV><DIV>")));
    QVERIFY(text.endsWith(s("</DIV></DIV></HTML>")));
    // Nesting stops deepening at the limit; nothing is lost.
    QCOMPARE(text.count(s("<DIV>")), depth);
    QCOMPARE(text.count(s("</DIV>")), depth);
}

// Each row gives the text placed after <html><head> and the exact text the captured entry must
// hold between <HEAD> and </HEAD>.
void TestPageText::rawTextEndsOnlyAtItsOwnEndTag_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("text");
    // As browsers read raw text: the name must be followed by white space, "/" or ">".
    QTest::newRow("longer name") << s("<script>a</scriptx>b</script>")
                                 << s("<SCRIPT>a</scriptx>b</SCRIPT>");
    // </stylesheet> only starts with the element's name, so it stays as text inside STYLE.
    QTest::newRow("longer name, style")
        << s("<style>a</stylesheet>b</style>") << s("<STYLE>a</stylesheet>b</STYLE>");
    // Case is ignored when matching the closing name.
    QTest::newRow("upper case ends it") << s("<script>a</SCRIPT>") << s("<SCRIPT>a</SCRIPT>");
    QTest::newRow("blank after the name") << s("<script>a</script >") << s("<SCRIPT>a</SCRIPT>");
    QTest::newRow("tab after the name") << s("<style>a</StYlE\t>") << s("<STYLE>a</STYLE>");
    // A slash after the name also ends the raw text; the written end tag is the plain </SCRIPT>.
    QTest::newRow("slash after the name") << s("<script>a</script/>") << s("<SCRIPT>a</SCRIPT>");
    // After the false end </scriptx>, the real one closes the script and TITLE is parsed as an
    // element again.
    QTest::newRow("text after the end") << s("<script>x</scriptx></script><title>t</title>")
                                        << s("<SCRIPT>x</scriptx></SCRIPT><TITLE>t</TITLE>");
    // Without its closing >, </script is not an end tag: it stays in the text, and the element is
    // closed at the end of input.
    QTest::newRow("cut off after the name")
        << s("<script>a</script") << s("<SCRIPT>a</script</SCRIPT>");
}

// The head fragment is appended with no closing tags, so the parser itself must close HEAD and
// HTML.
void TestPageText::rawTextEndsOnlyAtItsOwnEndTag() {
    QFETCH(QString, head);
    QFETCH(QString, text);
    head.replace(s("\\t"), s("\t"));
    const auto tree = ParseSerializedHtml(s("HTML"), s("<html><head>") + head);
    QVERIFY(tree);
    QCOMPARE(CapturedPageText(*tree).value_or(s("(too long)")),
             s("  <HTML><HEAD>") + text + s("</HEAD></HTML>\r\n"));
}

void TestPageText::strayEndTagsUnderDeepNesting() {
    // Deep nesting, end tags that close nothing at every level and a run of them at the
    // bottom, and one that closes three elements at once.
    const int depth = 4000;
    QString outer = s("<html><body>");
    // Each level opens a DIV followed by two end tags that match nothing open; the blank in </SPAN
    // > is allowed.
    for (int i = 0; i < depth; ++i)
        outer += s("<div></b></SPAN >");
    // The lone </div> after twenty thousand unmatched </p> closes I, B and the innermost DIV at
    // once, so y lands in the DIV one level up.
    outer += s("<b><i>x") + s("</p>").repeated(20000) + s("</div>y");
    // Of these depth+5 end tags, depth-1 close the DIVs still open and the last six close nothing.
    outer += s("</div>").repeated(depth + 5) + s("</body></html>");
    const auto tree = ParseSerializedHtml(s("HTML"), outer);
    QVERIFY(tree);
    const QString text = CapturedPageText(*tree).value_or(s("(too long)"));
    // Only the DIVs, B, I, x and y survive; no stray end tag leaves a trace.
    const QString expected = s("  <HTML><BODY>") + s("<DIV>").repeated(depth) +
                             s("<B><I>x</I></B></DIV>y") + s("</DIV>").repeated(depth - 1) +
                             s("</BODY></HTML>\r\n");
    QCOMPARE(text.size(), expected.size());
    QCOMPARE(text, expected);
}

// The second argument of CapturedPageText is a character limit on the whole text.
void TestPageText::textOverTheLimitIsNotRead() {
    const auto page = DomTree::fromNodes(el("HTML", {el("BODY", {tx(s("x").repeated(80))})}));
    const QString text = s("  <HTML><BODY>") + s("x").repeated(80) + s("</BODY></HTML>\r\n");
    // A limit equal to the text's size returns the text.
    QCOMPARE(CapturedPageText(*page, text.size()), std::optional<QString>(text));
    // One character less gives nullopt rather than a shortened text.
    QCOMPARE(CapturedPageText(*page, text.size() - 1), std::nullopt);
    // The largest qsizetype is accepted and gives the full text.
    QCOMPARE(CapturedPageText(*page, std::numeric_limits<qsizetype>::max()),
             std::optional<QString>(text));

    // HTML elements nested in each other each get an entry holding all the ones inside: the
    // text would grow with the nesting depth times the page. Past the limit it is not read.
    DomNode nested = el("HTML", {tx(s("y").repeated(4000))});
    // The loop adds kMaxDomDepth-2 wrappers, so the tree holds kMaxDomDepth-1 nested HTML
    // elements, each entry repeating the 4000 y characters. With the default limit, that sum is
    // refused.
    for (int i = 1; i < kMaxDomDepth - 1; ++i)
        nested = el("HTML", {std::move(nested)});
    QCOMPARE(CapturedPageText(*DomTree::fromNodes(nested)), std::nullopt);
    // A few of them stay within it, each entry in document order.
    const auto three = DomTree::fromNodes(el("HTML", {el("HTML", {el("HTML", {tx(s("z"))})})}));
    // Entries run from outer to inner; the innermost holds only z.
    QCOMPARE(CapturedPageText(*three).value_or(s("(too long)")),
             s("  <HTML><HTML><HTML>z</HTML></HTML></HTML>\r\n"
               "  <HTML><HTML>z</HTML></HTML>\r\n"
               "  <HTML>z</HTML>\r\n"));
}

// Runs the test class without creating a Qt application object.
QTEST_APPLESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
