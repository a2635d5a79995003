/*
 * Builds the about panel from widgets at fixed pixel positions: a disabled group with the credits
 * text, a clickable address label and a close button. A private label subclass turns a left-button
 * release over itself into a callback. The address label uses it to hide the panel and then emit
 * siteRequested, so whoever connects that signal decides what opening the site means.
 */
#include "app/aboutpanel.h"

#include "widgets/style.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

class LinkLabel final : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must land inside the label's own rectangle, so pressing on the link and
        // dragging off before letting go does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

AboutPanel::AboutPanel(const QString& siteAddress, QWidget* parent)
    : FloatingPanel(u"PanelAutor"_s, QRect(288, 136, 241, 89), parent, false) {
    auto* group = new QGroupBox(u"Об авторах:"_s, this);
    group->setGeometry(4, 2, 233, 58);
    auto* credits = new QLabel(u"Orvix - Dazu: помощник игрока Tarvo.\n"
                               u"Сделано командой Orvix для игроков."_s,
                               group);
    credits->setObjectName(u"AuthorsText"_s);
    credits->setGeometry(8, 16, 220, 36);
    group->setEnabled(false);

    // The panel is hidden before the signal goes out, so a handler that brings another window
    // forward is not covered by this panel.
    m_link = new LinkLabel(siteAddress, this, [this] {
        HideAndFlag();
        emit siteRequested();
    });
    m_link->setObjectName(u"StaticText57"_s);
    m_link->setGeometry(8, 66, 200, 16);
    m_link->setCursor(Qt::PointingHandCursor);
    QFont underlined = m_link->font();
    underlined.setUnderline(true);
    m_link->setFont(underlined);
    QPalette navy = m_link->palette();
    navy.setColor(QPalette::WindowText, style::kNavy);
    m_link->setPalette(navy);

    m_close = style::addCloseButton(this, u"StaticText56"_s, {219, 66}, this,
                                    &FloatingPanel::HideAndFlag);
}

} // namespace orvix
