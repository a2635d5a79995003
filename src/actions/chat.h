#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace orvix {

class Browser;
class GameNavigation;

// The game chat of the city the main browser is in, reached through the hidden chat browser.
// The colour and the cache-busting run of "+" live for the whole run of the program.
class Chat {
public:
    Chat(Browser& webChat, const GameNavigation& nav) : m_webChat(webChat), m_nav(nav) {}

    // One more "+" on every message, so two messages never share an address; after 101
    // messages the run starts again.
    void SendChat(const QString& text);
    // The chat request for a message of phrases and of the battle chat alike: the colour and the
    // text can't change the request's structure; the suffix is ours and goes as it is.
    QString ChatAddress(const QString& text, const QString& suffix = {}) const;

    // The colour name as a whole configuration line; a known name also picks the phrase colour.
    void setChatColor(const QString& name);
    QColor PhraseFontColor() const { return m_fontColor; }
    // The colour names that pick a phrase colour, in the order they are tested.
    static QStringList ChatColorNames();

    void reset();
    int ChatCount() const { return m_count; }

private:
    Browser& m_webChat;
    const GameNavigation& m_nav;
    QString m_color;
    QColor m_fontColor = Qt::black;
    QString m_suffix;
    int m_count = 0;
};

} // namespace orvix
