/*
 * Builds the flat DomTree either by copying a hand-made nested DomNode tree or by scanning the
 * engine's outerHTML text in one pass. addNode links each new node as the last child of its parent
 * through index fields, and addAttribute accepts attributes only while they stay contiguous right
 * after their element. The scanner keeps a stack of open elements with a counter per name, so an
 * end tag closes the nearest open element of that name and a stray one is dropped. Every view
 * stored in the tree points into text held through keep().
 */
#include "core/domtree.h"

#include "core/htmlnames.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace orvix {

using namespace Qt::StringLiterals;

// The new node's index is the vector size before the append. Its firstAttribute is the current
// attribute count, so attributes added next belong to it.
qint32 DomTree::addNode(qint32 parent, Kind kind, QStringView nameOrText) {
    const auto index = qint32(m_nodes.size());
    Node& n = m_nodes.emplace_back();
    n.kind = kind;
    if (kind == Kind::Element) {
        n.name = nameOrText;
        n.flags = html::ElementFlags(nameOrText);
    } else {
        n.text = nameOrText;
    }
    n.firstAttribute = qint32(m_attributes.size());
    n.parent = parent;
    // Appends to the parent's sibling chain: if the parent's last child is 5 and the new node is
    // 8, node 8 gets previous 5, node 5 gets next 8, and lastChild becomes 8. A first child also
    // sets firstChild.
    if (parent >= 0) {
        Node& p = m_nodes[std::size_t(parent)];
        n.previous = p.lastChild;
        if (p.lastChild >= 0)
            m_nodes[std::size_t(p.lastChild)].next = index;
        else
            p.firstChild = index;
        p.lastChild = index;
    }
    return index;
}

// With firstAttribute 10 and attributeCount 2, only the call made while exactly 12 attributes
// exist is accepted.
void DomTree::addAttribute(qint32 element, QStringView name, QStringView value) {
    Node& n = m_nodes[std::size_t(element)];
    // Attributes sit together after their element; a late one would belong to another.
    if (n.firstAttribute + n.attributeCount != qint32(m_attributes.size()))
        return;
    m_attributes.push_back({name, value});
    ++n.attributeCount;
}

// A deque keeps earlier strings in place when one is appended, so views already handed out stay
// valid.
QStringView DomTree::keep(QString text) {
    return m_texts.emplace_back(std::move(text));
}

namespace {

// Text escapes "<" and ">" but leaves '"'. Attribute values escape '"' but leave "<" and ">". Both
// turn "&" and U+00A0 into entities, so text "a<b" becomes "a&lt;b".
QString escaped(const QString& text, bool attribute) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case 0xA0:
            out += u"&nbsp;";
            break;
        case u'"':
            out += attribute ? u"&quot;"_s : u"\""_s;
            break;
        case u'<':
            out += attribute ? u"<"_s : u"&lt;"_s;
            break;
        case u'>':
            out += attribute ? u">"_s : u"&gt;"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Text under a RawText element is stored unescaped. Names are lowered. Children below kMaxDomDepth
// are dropped, counting the root as depth 1.
void addFromNode(DomTree& tree, qint32 parent, const DomNode& n, int depth) {
    switch (n.kind) {
    case DomNode::Kind::Text:
        tree.addNode(parent, DomTree::Kind::Text,
                     tree.keep(parent >= 0 && (tree.node(parent).flags & html::RawText)
                                   ? n.text
                                   : escaped(n.text, false)));
        return;
    case DomNode::Kind::Comment:
        tree.addNode(parent, DomTree::Kind::Comment, tree.keep(n.text));
        return;
    case DomNode::Kind::Element: {
        const qint32 e = tree.addNode(parent, DomTree::Kind::Element, tree.keep(n.name.toLower()));
        for (const auto& [name, value] : n.attributes)
            tree.addAttribute(e, tree.keep(name.toLower()), tree.keep(escaped(value, true)));
        if (depth < kMaxDomDepth)
            for (const DomNode& c : n.children)
                addFromNode(tree, e, c, depth + 1);
        return;
    }
    }
}

bool isAsciiSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A tag or attribute name ends at white space, ">" or "/".
bool isNameEnd(QChar c) {
    return isAsciiSpace(c) || c == u'>' || c == u'/';
}

} // namespace

std::shared_ptr<const DomTree> DomTree::fromNodes(const DomNode& root) {
    auto tree = std::make_shared<DomTree>();
    tree->rootTagName = root.name;
    addFromNode(*tree, -1, root, 1);
    return tree;
}

std::shared_ptr<const DomTree> ParseSerializedHtml(QString rootTagName, QString outerHtml) {
    if (outerHtml.isEmpty())
        return nullptr;
    auto tree = std::make_shared<DomTree>();
    tree->rootTagName = std::move(rootTagName);
    // Keeping the whole text first makes every later slice a view into memory the tree owns.
    const QStringView s = tree->keep(std::move(outerHtml));
    const qsizetype n = s.size();
    // About one node per 16 characters and an attribute per 32 on game pages: no regrowth.
    tree->reserve(n / 16 + 16, n / 32 + 16);
    std::vector<qint32> open; // elements whose end tag is still to come
    std::vector<std::pair<QStringView, QStringView>> attributes; // of the tag being read
    qsizetype pos = 0;

    // How many elements of each name are open, so that end tags need not search the stack;
    // each open element keeps its name's counter at hand, so a name is hashed once per
    // element.
    std::unordered_map<std::u16string_view, qint32> openCount;
    std::vector<qint32*> openCounters;
    const auto key = [](QStringView v) {
        return std::u16string_view(v.utf16(), std::size_t(v.size()));
    };
    const auto push = [&](qint32 element) {
        // operator[] creates a zero counter on first use. unordered_map keeps element addresses
        // across rehashing, so the stored pointers stay valid. The key views the node's name,
        // which lives in kept text.
        qint32& count = openCount[key(tree->node(element).name)];
        ++count;
        open.push_back(element);
        openCounters.push_back(&count);
    };
    const auto pop = [&] {
        --*openCounters.back();
        openCounters.pop_back();
        open.pop_back();
    };
    // An end tag's name in lower case, in one buffer reused for all of them.
    std::u16string lowered;
    // The returned view is valid only until the next call, which is enough for one end tag.
    const auto lowerTemp = [&](QStringView name) -> QStringView {
        lowered.assign(name.utf16(), std::size_t(name.size()));
        for (char16_t& c : lowered)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        return QStringView(lowered.data(), qsizetype(lowered.size()));
    };
    const auto parent = [&] { return open.empty() ? qint32(-1) : open.back(); };
    const auto text = [&](qsizetype from, qsizetype to) {
        if (to > from)
            tree->addNode(parent(), DomTree::Kind::Text, s.sliced(from, to - from));
    };
    // Names are compared in lower case; a mixed-case name (foreign content) gets a copy.
    const auto lowerName = [&](QStringView name) -> QStringView {
        for (QChar c : name)
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                return tree->keep(name.toString().toLower());
        return name;
    };

    while (pos < n) {
        if (s[pos] != u'<') {
            qsizetype end = s.indexOf(u'<', pos);
            if (end < 0)
                end = n;
            text(pos, end);
            pos = end;
            continue;
        }
        // A comment without "-->" becomes text up to the end.
        if (s.sliced(pos).startsWith(u"<!--")) {
            const qsizetype end = s.indexOf(u"-->", pos + 4);
            if (end < 0) {
                text(pos, n);
                break;
            }
            tree->addNode(parent(), DomTree::Kind::Comment, s.sliced(pos + 4, end - pos - 4));
            pos = end + 3;
            continue;
        }
        if (pos + 1 < n && s[pos + 1] == u'/') {
            const qsizetype end = s.indexOf(u'>', pos);
            if (end < 0) {
                text(pos, n);
                break;
            }
            const QStringView name = lowerTemp(s.sliced(pos + 2, end - pos - 2).trimmed());
            // Only an element that is open can be closed: an end tag that matches none costs
            // one look-up, and one that does pops what it passes, each element once.
            const bool closesTop = !open.empty() && tree->node(open.back()).name == name;
            // With html, body, table, tr and td open, "</table>" finds table's count 1 and pops
            // td, tr and table. "</div>" with no open div pops nothing.
            if (const auto it = closesTop ? openCount.end() : openCount.find(key(name));
                closesTop || (it != openCount.end() && it->second > 0))
                while (!open.empty()) {
                    const QStringView top = tree->node(open.back()).name;
                    pop();
                    if (top == name)
                        break;
                }
            pos = end + 1;
            continue;
        }
        // Covers DOCTYPE and similar; an unterminated one swallows the rest of the input.
        if (pos + 1 < n && s[pos + 1] == u'!') { // a declaration: nothing of the tree
            const qsizetype end = s.indexOf(u'>', pos);
            pos = end < 0 ? n : end + 1;
            continue;
        }
        // A "<" not followed by a letter is text of its own: "a < b" gives the text nodes "a ",
        // "<" and " b".
        if (pos + 1 >= n || !s[pos + 1].isLetter()) {
            text(pos, pos + 1);
            ++pos;
            continue;
        }

        // A start tag and its attributes; an unterminated one reads as text.
        qsizetype p = pos + 1;
        while (p < n && !isNameEnd(s[p]))
            ++p;
        const QStringView name = lowerName(s.sliced(pos + 1, p - pos - 1));
        attributes.clear();
        bool closed = false;
        while (p < n) {
            // Slashes count as separators, so "<br/>" closes normally. Only the Void flag decides
            // whether an element takes children.
            while (p < n && (isAsciiSpace(s[p]) || s[p] == u'/'))
                ++p;
            if (p < n && s[p] == u'>') {
                closed = true;
                ++p;
                break;
            }
            const qsizetype nameStart = p;
            while (p < n && !isNameEnd(s[p]) && s[p] != u'=')
                ++p;
            const QStringView attribute = s.sliced(nameStart, p - nameStart);
            QStringView value;
            if (p < n && s[p] == u'=') {
                ++p;
                if (p < n && (s[p] == u'"' || s[p] == u'\'')) {
                    const QChar quote = s[p];
                    const qsizetype end = s.indexOf(quote, p + 1);
                    // An unterminated quote leaves closed false, and the whole tag becomes text.
                    if (end < 0)
                        break;
                    value = s.sliced(p + 1, end - p - 1);
                    p = end + 1;
                } else {
                    const qsizetype start = p;
                    while (p < n && !isAsciiSpace(s[p]) && s[p] != u'>')
                        ++p;
                    value = s.sliced(start, p - start);
                }
            }
            // An empty name, as in "=x", is skipped together with its value.
            if (!attribute.isEmpty())
                attributes.emplace_back(lowerName(attribute), value);
        }
        if (!closed) {
            text(pos, n);
            break;
        }
        const qint32 element = tree->addNode(parent(), DomTree::Kind::Element, name);
        for (const auto& [k, v] : attributes)
            tree->addAttribute(element, k, v);
        pos = p;
        // Void elements are never pushed, so following content stays beside them.
        const quint8 flags = tree->node(element).flags;
        if (flags & html::Void)
            continue;
        if (flags & html::RawText) {
            // Raw content runs to its own end tag, whatever it holds: "</", the name in any
            // case, then white space, "/" or ">", as browsers read it.
            qsizetype end = pos;
            for (;;) {
                end = s.indexOf(u"</", end);
                if (end < 0)
                    break;
                // For a script element, "</scripts>" does not end it because "s" is not a name
                // end, while "</SCRIPT >" does. A "</script" at the very end of the text never
                // matches, so the content runs to the end.
                const qsizetype after = end + 2 + name.size();
                if (after < n && isNameEnd(s[after]) &&
                    s.sliced(end + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0)
                    break;
                end += 2;
            }
            if (end < 0)
                end = n;
            if (end > pos)
                tree->addNode(element, DomTree::Kind::Text, s.sliced(pos, end - pos));
            // Skips the end tag up to its ">"; without one, parsing stops.
            const qsizetype close = end < n ? s.indexOf(u'>', end) : -1;
            pos = close < 0 ? n : close + 1;
            continue;
        }
        // Past the depth limit an element is still added but not opened, so its content attaches
        // to the deepest open element.
        if (open.size() < std::size_t(kMaxDomDepth))
            push(element);
    }
    // Input holding only declarations, such as "<!DOCTYPE html>", yields no nodes and gives
    // nullptr.
    if (tree->nodes().empty())
        return nullptr;
    return tree;
}

} // namespace orvix
