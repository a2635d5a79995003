#pragma once

#include "core/onlinecheck.h"
#include "core/status.h"
#include "widgets/floatingpanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <functional>

class QAction;
class QMenu;

namespace orvix {

class ConfigList;
class ConfigStore;
class GameNavigation;

// Empties the clipboard and puts the private-message prefix for the name on it.
void CopyPrivatePrefix(const QString& name);

// A name as a menu item's text: "&" would otherwise turn into an accelerator mark.
QString MenuCaption(const QString& name);

// The friends list editor: one slot at a time, saved at once.
class FriendsEditor final : public FloatingPanel {
    Q_OBJECT
public:
    explicit FriendsEditor(QWidget* parent);

    QSpinBox* SP1;
    QLineEdit* TarvooffEdit1;
    QPushButton* XPButton3; // "Ok"
    QPushButton* XPButton4; // "X"
};

// The thirty friend slots (layout::friendLine), their menu entries on1 to on30 and
// "Ред. список...". The entries' names are the working copy that every reader uses.
class FriendsList final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& address)> openInW2;
        std::function<void()> hideW2;
        std::function<void(const Status&)> reportFailure;
    };

    FriendsList(ConfigList& config, ConfigStore& store, const GameNavigation& nav, Hooks hooks,
                QWidget* panelParent);

    QAction* New() const { return m_new; }
    QAction* on(int slot) const { return m_on.at(slot - 1); }
    QString name(int slot) const { return m_names.at(slot - 1); }
    QStringList names() const;
    // "Ред. список..." and the thirty entries, in that order.
    void FillMenu(QMenu* menu) const;
    FriendsEditor& editor() { return *m_editor; }

    void LoadFriends();
    void OpenFriend(int slot);
    void OpenFriendsEditor();
    void SP1Change(int value);
    void SaveFriend();

private:
    ConfigList& m_config;
    ConfigStore& m_store;
    const GameNavigation& m_nav;
    Hooks m_hooks;
    QAction* m_new;
    std::array<QAction*, kFriendSlots> m_on{};
    std::array<QString, kFriendSlots> m_names;
    FriendsEditor* m_editor;
};

} // namespace orvix
