/*
 * Keeps the friend names from the configuration as menu actions, and lets the user edit them one
 * slot at a time in a small floating panel. LoadFriends copies each configured line into m_names
 * and into the matching action, hiding the actions whose name is empty. OpenFriend puts the
 * private prefix for a slot's name on the clipboard and passes that friend's info address to the
 * W2 hook. In the editor, the spin box picks a slot and fills the line edit. Ok or Enter writes
 * the line, saves the whole configuration and reloads, so m_names and the menu change only after a
 * successful save.
 */
#include "friends/friendslist.h"

#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/requests.h"
#include "session/gamenavigation.h"
#include "widgets/style.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>

namespace orvix {

using namespace Qt::StringLiterals;

void CopyPrivatePrefix(const QString& name) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(PrivatePrefix(name));
}

// Copying is needed because replace works in place; for example "Tom&Jerry" becomes "Tom&&Jerry",
// which the menu shows as Tom&Jerry with no underlined letter.
QString MenuCaption(const QString& name) {
    QString caption = name;
    return caption.replace(u'&', u"&&"_s);
}

// Builds the editor at fixed pixel positions. The spin box picks the slot, the line edit holds
// that slot's name, and the Ok and close buttons sit below the group box.
FriendsEditor::FriendsEditor(QWidget* parent)
    : FloatingPanel(u"PanelTarvooff"_s, QRect(248, 143, 273, 74), parent) {
    auto* group = new QGroupBox(u"Редактор:"_s, this);
    group->setGeometry(5, 2, 263, 44);
    SP1 = new QSpinBox(group);
    SP1->setObjectName(u"SP1"_s);
    SP1->setAccessibleName(u"Номер знакомого"_s);
    // Wider than the slots, so that a typed 0 or 31 reaches the clamp instead of the validator.
    SP1->setRange(-999, 999);
    // Slot 1 is set before FriendsList connects valueChanged, so no name is filled in at this
    // point.
    SP1->setValue(1);
    SP1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    SP1->setGeometry(8, 17, 33, 19);
    TarvooffEdit1 = new QLineEdit(group);
    TarvooffEdit1->setObjectName(u"TarvooffEdit1"_s);
    TarvooffEdit1->setAccessibleName(u"Имя знакомого"_s);
    TarvooffEdit1->setGeometry(46, 17, 201, 19);
    XPButton3 = new QPushButton(u"Ok"_s, this);
    XPButton3->setObjectName(u"XPButton3"_s);
    XPButton3->setGeometry(197, 51, 49, 17);
    XPButton4 =
        style::addCloseButton(this, u"XPButton4"_s, {251, 51}, this, &FloatingPanel::HideAndFlag);
}

// The editor is parented to panelParent rather than to this object, so it lives among that
// parent's widgets. The actions are children of this object.
FriendsList::FriendsList(ConfigList& config, ConfigStore& store, const GameNavigation& nav,
                         Hooks hooks, QWidget* panelParent)
    : QObject(panelParent), m_config(config), m_store(store), m_nav(nav), m_hooks(std::move(hooks)),
      m_new(new QAction(u"Ред. список..."_s, this)), m_editor(new FriendsEditor(panelParent)) {
    m_new->setObjectName(u"New"_s);
    connect(m_new, &QAction::triggered, this, &FriendsList::OpenFriendsEditor);
    for (int slot = 1; slot <= kFriendSlots; ++slot) {
        auto* item = new QAction(u"on%1"_s.arg(slot), this);
        item->setObjectName(u"on%1"_s.arg(slot));
        // slot is captured by value, so each action opens its own slot no matter how many actions
        // exist.
        connect(item, &QAction::triggered, this, [this, slot] { OpenFriend(slot); });
        m_on[slot - 1] = item;
    }
    // Moving the spin box loads that slot's name into the edit. Both Ok and Enter save.
    connect(m_editor->SP1, &QSpinBox::valueChanged, this, &FriendsList::SP1Change);
    connect(m_editor->XPButton3, &QPushButton::clicked, this, &FriendsList::SaveFriend);
    connect(m_editor->TarvooffEdit1, &QLineEdit::returnPressed, this, &FriendsList::SaveFriend);
}

// Empty slots stay in the list as empty strings, so entry i always belongs to slot i+1.
QStringList FriendsList::names() const {
    return QStringList(m_names.begin(), m_names.end());
}

void FriendsList::FillMenu(QMenu* menu) const {
    menu->addAction(m_new);
    for (QAction* item : m_on)
        menu->addAction(item);
}

// m_names starts out empty, so name() and names() return empty strings until this has run once.
void FriendsList::LoadFriends() {
    for (int slot = 1; slot <= kFriendSlots; ++slot) {
        const QString name = m_config.line(layout::friendLine(slot));
        m_names[slot - 1] = name;
        on(slot)->setText(MenuCaption(name));
        // Hidden means empty; OpenFriendsEditor relies on this to find the first free slot.
        on(slot)->setVisible(!name.isEmpty());
    }
}

void FriendsList::OpenFriend(int slot) {
    const QString friendName = name(slot);
    CopyPrivatePrefix(friendName);
    // The name is the user's text: it must not add keys to the query.
    if (m_hooks.openInW2)
        m_hooks.openInW2(InfoAddress(m_nav.MainServerBase(), friendName));
}

// Moves the spin box to the first slot whose action is hidden, that is, the first empty slot. For
// example, with slots 1 to 3 filled it goes to 4. If every slot is filled, the current value
// stays. QSpinBox emits valueChanged only when the value changes, so the edit is refilled only
// when the slot moves.
void FriendsList::OpenFriendsEditor() {
    if (m_hooks.hideW2)
        m_hooks.hideW2();
    m_editor->show();
    m_editor->raise();
    for (int slot = 1; slot <= kFriendSlots; ++slot)
        if (!on(slot)->isVisible()) {
            m_editor->SP1->setValue(slot);
            break;
        }
}

// The spin box accepts -999 to 999, so out-of-range values are clamped here and written back. For
// example, typing 0 sets 1, which emits valueChanged again; on that second call slot 1's name
// fills the edit.
void FriendsList::SP1Change(int value) {
    const int slot = qBound(1, value, kFriendSlots);
    if (slot != value) {
        m_editor->SP1->setValue(slot); // comes back here with the clamped value
        return;
    }
    m_editor->TarvooffEdit1->setText(name(slot));
}

void FriendsList::SaveFriend() {
    // Clamped the same way, so the configuration line index always stays within the slots.
    const int slot = qBound(1, m_editor->SP1->value(), kFriendSlots);
    // The configuration in memory changes before the save. If the save fails, m_names and the menu
    // keep the old names.
    m_config.setLine(layout::friendLine(slot), m_editor->TarvooffEdit1->text());
    const Status saved = m_store.SaveConfiguration();
    if (!saved.ok()) {
        if (m_hooks.reportFailure)
            m_hooks.reportFailure(saved);
        return;
    }
    // Reloading refreshes the menu, and reopening moves the spin box to the next empty slot. For
    // example, after saving into slot 4 with slot 5 empty, it moves to 5.
    LoadFriends();
    OpenFriendsEditor();
}

} // namespace orvix
