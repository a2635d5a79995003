#pragma once

#include "core/domtree.h"

#include <QString>

#include <optional>

namespace orvix {

// Writes an element out the way the old engine serialised it (its outerHTML), the form that
// every page marker of the program is written in: upper-case tags, the engine's attribute
// casing and quoting, collapsed white space and CR LF before block elements.
QString OldOuterHtml(const DomTree& tree, qint32 element);

// The longest page text that is read: 8 MB in the old engine's one byte per character.
inline constexpr qsizetype kMaxPageTextChars = 8 * 1024 * 1024;

// What a capture leaves in a page buffer: for every element whose tag name is exactly "HTML",
// in document order, two spaces, its old-form outerHTML and CR LF. Nothing when that text, or
// the document's own text form, would be longer than `limit` characters. Time and memory are
// linear in the tree's size plus the text's.
std::optional<QString> CapturedPageText(const DomTree& tree, qsizetype limit = kMaxPageTextChars);

} // namespace orvix
