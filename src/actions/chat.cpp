/*
 * Turns chat messages into requests on the current server with the stored colour name, sends them
 * through the chat browser, and maps colour names to the colour phrases are drawn in; SendChat
 * grows the shared suffix and count that reset clears.
 */
#include "actions/chat.h"

#include "browser/browser.h"
#include "core/gameaddress.h"
#include "core/requests.h"
#include "session/gamenavigation.h"

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

struct NamedColor {
    const char16_t* name;
    QColor color;
};

const NamedColor kChatColors[] = {
    {u"Black", QColor(0, 0, 0)},       {u"Fuchsia", QColor(255, 0, 255)},
    {u"Blue", QColor(0, 0, 255)},      {u"Gray", QColor(128, 128, 128)},
    {u"Green", QColor(0, 128, 0)},     {u"Maroon", QColor(128, 0, 0)},
    {u"Navy", QColor(0, 0, 128)},      {u"Olive", QColor(128, 128, 0)},
    {u"Purple", QColor(128, 0, 128)},  {u"Teal", QColor(0, 128, 128)},
    {u"Orange", QColor(255, 128, 64)}, {u"Chocolate", QColor(128, 64, 64)},
};

constexpr int kCycle = 100;

} // namespace

QString Chat::ChatAddress(const QString& text, const QString& suffix) const {
    return orvix::ChatAddress(m_nav.ServerBase(), m_color, text, suffix);
}

void Chat::SendChat(const QString& text) {
    // Message 1 goes with "+" and message 100 with a hundred of them; the 101st pushes the count
    // past kCycle and reset empties the suffix, so the 102nd starts again at "+".
    m_suffix += u'+';
    m_webChat.Navigate(ChatAddress(First50(text), m_suffix));
    if (++m_count > kCycle)
        reset();
}

void Chat::setChatColor(const QString& name) {
    m_color = name;
    // The match is exact and case-sensitive; an unknown name keeps the previous phrase colour.
    for (const NamedColor& c : kChatColors)
        if (QStringView(c.name) == name)
            m_fontColor = c.color;
}

QStringList Chat::ChatColorNames() {
    QStringList names;
    for (const NamedColor& c : kChatColors)
        names << QString::fromUtf16(c.name);
    return names;
}

void Chat::reset() {
    m_count = 0;
    m_suffix.clear();
}

} // namespace orvix
