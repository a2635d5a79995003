#pragma once

#include "widgets/floatingpanel.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

class QAction;
class QMenu;

namespace orvix {

struct Hosts;

// PanelFCar: a name and "Найти...". It stays where it is: no drag.
class SearchPanel final : public FloatingPanel {
    Q_OBJECT
public:
    explicit SearchPanel(QWidget* parent);

    QLineEdit* EditChar;
    QPushButton* XPButton48; // "Найти..."
    QPushButton* XPButton47; // "X"
};

// The "Информация" menu: fixed pages opened in W2, and the character search. Both windows'
// menus hold these same actions.
class InfoLinks final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& address)> openInW2; // loads and brings W2 forward
        std::function<void()> bringMainForward;
    };

    InfoLinks(const Hosts& hosts, Hooks hooks, QWidget* panelParent);

    // Every entry, in the menu's arrangement.
    void FillMenu(QMenu* info) const;
    QAction* action(const QString& name) const;
    SearchPanel& panel() { return *m_panel; }

    void FindCharExecute();
    void FindCharacter();

private:
    const Hosts& m_hosts;
    Hooks m_hooks;
    QList<QAction*> m_actions; // in the order of the link table
    SearchPanel* m_panel;
};

} // namespace orvix
