/*
 * Lays out the map panel from a table of four group boxes, giving each room button its caption and
 * click from MiniMap's room table. It then covers the seven building buttons with a beginners'
 * sub-panel that XPButton5 toggles. The MiniMap member is handed this panel's Toggle as its hide
 * callback, so a room whose moves end in Hide closes the map.
 */
#include "actions/mappanel.h"

#include "widgets/style.h"

#include <QGroupBox>
#include <QPushButton>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

constexpr int kButtonW = 97, kButtonH = 17, kPitch = 16, kGroupW = 113;

struct Group {
    const char16_t* caption;
    int left, top;
    std::initializer_list<const char16_t*> buttons; // top to bottom
};

const Group kGroups[] = {
    {u"Здание Tarvo:",
     8,
     2,
     {u"XPButton5", u"XPButton6", u"XPButton7", u"XPButton8", u"XPButton9", u"XPButton10",
      u"XPButton11", u"XPButton12"}},
    {u"Центральная пл.",
     120,
     3,
     {u"XPButton14", u"XPButton15", u"XPButton16", u"XPButton17", u"XPButton18", u"XPButton19",
      u"XPButton20"}},
    {u"Центральные ул.:", 8, 153, {u"XPButton13", u"XPButton39"}},
    {u"Страшилкин str.", 120, 152, {u"XPButton40", u"XPButton38"}},
};

const char16_t* const kBeginners[] = {u"XPButton21", u"XPButton22", u"XPButton23", u"XPButton24"};

void useSmallFace(QPushButton* b) {
    QFont f = b->font();
    f.setPointSize(7); // 97 pixels must hold "Башня рыц. маг."
    b->setFont(f);
}

} // namespace

MapPanel::MapPanel(GameNavigation& nav, QWidget* parent)
    : FloatingPanel(u"PanelMap"_s, QRect(264, 26, 241, 231), parent),
      m_map(nav, [this] { Toggle(); }) {
    for (const Group& g : kGroups) {
        auto* box = new QGroupBox(QString::fromUtf16(g.caption), this);
        // The height fits the buttons: eight in the first box give 8 × 16 + 22 = 150, and seven in
        // the second give 134.
        box->setGeometry(g.left, g.top, kGroupW, int(g.buttons.size()) * kPitch + 22);
        int y = 16;
        for (const char16_t* name : g.buttons) {
            const QString button = QString::fromUtf16(name);
            const MiniMap::Room* room = MiniMap::FindRoom(button);
            // XPButton5 is the only listed button with no room entry, so it alone gets the
            // "Новички..." caption.
            addButton(box, button, room ? QString::fromUtf16(room->caption) : u"Новички..."_s, 8,
                      y);
            y += kPitch;
        }
    }
    // Lies over exactly the seven building buttons below "Новички..." while shown, so none of
    // them shows or takes a click beside it; its own buttons stand in their column.
    QRect hall;
    // Starting from an empty QRect, the union grows over the seven buttons' rectangles in panel
    // coordinates.
    for (const char16_t* name : kGroups[0].buttons)
        if (QStringView(name) != u"XPButton5")
            if (const auto* b = findChild<QPushButton*>(QString::fromUtf16(name)))
                hall |= QRect(b->mapTo(this, QPoint()), b->size());
    m_msml = new FloatingPanel(u"PanelMsml"_s, hall, this, false);
    for (int i = 0; i < 4; ++i) {
        const QString button = QString::fromUtf16(kBeginners[i]);
        // All four beginner names have room entries, so the lookup is used without a check.
        addButton(m_msml, button, QString::fromUtf16(MiniMap::FindRoom(button)->caption), 0,
                  4 + i * kPitch);
    }
    useSmallFace(
        style::addCloseButton(this, u"XPButton44"_s, {220, 211}, this, &FloatingPanel::Toggle));
    // findChild also searches the group boxes, which is where XPButton5 was created.
    connect(findChild<QPushButton*>(u"XPButton5"_s), &QPushButton::clicked, m_msml,
            &FloatingPanel::Toggle);
}

QPushButton* MapPanel::addButton(QWidget* parent, const QString& name, const QString& caption,
                                 int x, int y) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, kButtonW, kButtonH);
    useSmallFace(b);
    // A room with no moves, such as ЗАГС, gets a button that does nothing. The captured pointer
    // points into MiniMap's static table, so it outlives the button.
    if (const MiniMap::Room* room = MiniMap::FindRoom(name); room && !room->moves.empty())
        connect(b, &QPushButton::clicked, this, [this, room] { m_map.Click(*room); });
    return b;
}

} // namespace orvix
