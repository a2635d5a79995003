/*
 * Builds the "Сервис" menu with a chat colour submenu, an account-removal submenu and the error
 * log item. Each change is written to the shared ConfigList and saved through ConfigStore. The
 * colour check marks and the account list are rebuilt from the configuration each time their menu
 * is about to show, so edits made elsewhere appear. Results go out through optional hooks, and any
 * hook left empty is skipped. The log window is created on first request and held by QPointer, so
 * it is created again if it was destroyed.
 */
#include "desktop/servicemenu.h"

#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "desktop/errorlogwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// A login is the user's text: a "&" in it is a letter, not a shortcut mark.
QString MenuText(const QString& text) {
    // "A&B" becomes "A&&B", which the menu shows as "A&B".
    return QString(text).replace(u'&', u"&&"_s);
}

} // namespace

void RemoveAccount(ConfigList& config, int slot) {
    // Slots outside 1 to kAccountSlots are ignored.
    if (slot < 1 || slot > layout::kAccountSlots)
        return;
    // Each slot takes the next slot's login and password. If kAccountSlots is 5 and slot 2 is
    // removed, slots 3, 4 and 5 move to 2, 3 and 4, and slot 5 is then emptied.
    for (int s = slot; s < layout::kAccountSlots; ++s) {
        config.setLine(layout::accountLoginLine(s), config.line(layout::accountLoginLine(s + 1)));
        config.setLine(layout::accountPasswordLine(s),
                       config.line(layout::accountPasswordLine(s + 1)));
    }
    config.setLine(layout::accountLoginLine(layout::kAccountSlots), QString());
    config.setLine(layout::accountPasswordLine(layout::kAccountSlots), QString());
}

ServiceMenu::ServiceMenu(QMenuBar* menuBar, const QStringList& colorNames, ConfigList& config,
                         ConfigStore& store, const DiagnosticLog& log, Hooks hooks, QWidget* window)
    : QObject(menuBar), m_config(config), m_store(store), m_log(log), m_hooks(std::move(hooks)),
      m_window(window) {
    m_menu = menuBar->addMenu(u"Сервис"_s);
    m_menu->setObjectName(u"NService"_s);

    m_colorMenu = m_menu->addMenu(u"Цвет чата"_s);
    m_colorMenu->setObjectName(u"NChatColor"_s);
    m_colors = new QActionGroup(m_colorMenu);
    // Exclusive, so at most one colour is checked.
    m_colors->setExclusive(true);
    for (const QString& name : colorNames) {
        QAction* item = m_colorMenu->addAction(name);
        item->setObjectName(u"NChatColor"_s + name);
        item->setCheckable(true);
        m_colors->addAction(item);
        // The colour name is captured by value, so each action keeps its own name.
        connect(item, &QAction::triggered, this, [this, name] { ChooseColor(name); });
    }
    connect(m_colorMenu, &QMenu::aboutToShow, this, &ServiceMenu::RefreshColors);

    m_removeMenu = m_menu->addMenu(u"Удалить аккаунт"_s);
    m_removeMenu->setObjectName(u"NRemoveAccount"_s);
    connect(m_removeMenu, &QMenu::aboutToShow, this, &ServiceMenu::RefreshAccounts);
    // The submenu is greyed out while no account is saved; the list changes from other menus.
    connect(m_menu, &QMenu::aboutToShow, this, &ServiceMenu::RefreshAccounts);

    m_logItem = m_menu->addAction(u"Журнал ошибок"_s);
    m_logItem->setObjectName(u"NErrorLog"_s);
    connect(m_logItem, &QAction::triggered, this, &ServiceMenu::ShowErrorLog);

    RefreshColors();
    RefreshAccounts();
}

void ServiceMenu::RefreshColors() {
    const QString current = m_config.line(layout::kChatColorLine);
    for (QAction* item : m_colors->actions())
        item->setChecked(item->text() == current);
    // A name the menu doesn't offer (written into the file by hand) leaves nothing checked.
    if (QAction* checked = m_colors->checkedAction(); checked && checked->text() != current)
        checked->setChecked(false);
}

void ServiceMenu::RefreshAccounts() {
    // Not clear(): the item whose click got us here is still delivering its signal.
    for (QAction* old : m_removeMenu->actions()) {
        m_removeMenu->removeAction(old);
        old->deleteLater();
    }
    for (int slot = 1; slot <= layout::kAccountSlots; ++slot) {
        const QString login = m_config.line(layout::accountLoginLine(slot));
        if (login.isEmpty())
            continue;
        QAction* item = m_removeMenu->addAction(MenuText(login));
        // The object name carries the slot number, not the item's position in the menu, because
        // empty slots are skipped.
        item->setObjectName(u"NRemoveAccount%1"_s.arg(slot));
        connect(item, &QAction::triggered, this, [this, slot] { RemoveAccountSlot(slot); });
    }
    // Greyed out when every login slot is empty.
    m_removeMenu->setEnabled(!m_removeMenu->isEmpty());
}

void ServiceMenu::ChooseColor(const QString& name) {
    // The hook and the check marks see the new colour even if the save fails. The Status is then
    // passed to reportFailure whether or not the save succeeded.
    m_config.setLine(layout::kChatColorLine, name);
    if (m_hooks.chatColorChosen)
        m_hooks.chatColorChosen(name);
    RefreshColors();
    const Status saved = m_store.SaveConfiguration();
    if (m_hooks.reportFailure)
        m_hooks.reportFailure(saved);
}

void ServiceMenu::RemoveAccountSlot(int slot) {
    RemoveAccount(m_config, slot);
    // The configuration is shifted and saved before accountsChanged runs. The status is reported
    // only after the menu is rebuilt.
    const Status saved = m_store.SaveConfiguration();
    if (m_hooks.accountsChanged)
        m_hooks.accountsChanged();
    // The clicked item is among the ones removed here; deleteLater keeps it alive until its signal
    // has finished.
    RefreshAccounts();
    if (m_hooks.reportFailure)
        m_hooks.reportFailure(saved);
}

ErrorLogWindow* ServiceMenu::logWindow() const {
    return m_logWindow;
}

void ServiceMenu::ShowErrorLog() {
    if (!m_logWindow) {
        // Parented to the main window but shown as a separate window, so it is destroyed along
        // with the main window.
        m_logWindow = new ErrorLogWindow(m_log, m_window);
        // First over the main window, like W2; later wherever the player left it.
        if (m_window) {
            QRect frame(QPoint(), m_logWindow->size());
            frame.moveCenter(m_window->geometry().center());
            m_logWindow->move(frame.topLeft());
        }
    }
    // Later calls only show, raise and activate the existing window, which keeps its last
    // position.
    m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}

} // namespace orvix
