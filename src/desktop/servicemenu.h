#pragma once

#include "core/status.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

namespace orvix {

class ConfigList;
class ConfigStore;
class DiagnosticLog;
class ErrorLogWindow;

// Empties account slot `slot` (1 to 5) and moves the accounts below it up by one slot.
void RemoveAccount(ConfigList& config, int slot);

// "Сервис", the last item of the main menu: what the program adds of its own.
class ServiceMenu final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& name)> chatColorChosen; // takes effect for chat at once
        std::function<void()> accountsChanged; // the "Авторизация" menu
        std::function<void(const Status&)> reportFailure;
    };

    // `colorNames`: the chat colour names, in their order. The log window belongs to `window`.
    ServiceMenu(QMenuBar* menuBar, const QStringList& colorNames, ConfigList& config,
                ConfigStore& store, const DiagnosticLog& log, Hooks hooks, QWidget* window);

    QMenu* menu() const { return m_menu; }
    QMenu* colorMenu() const { return m_colorMenu; }
    QMenu* removeMenu() const { return m_removeMenu; }
    QAction* logItem() const { return m_logItem; }
    // nullptr until the log was first opened.
    ErrorLogWindow* logWindow() const;

    // The menus' contents from the configuration list (run when they are about to show).
    void RefreshColors();
    void RefreshAccounts();

    void ChooseColor(const QString& name);
    void RemoveAccountSlot(int slot);
    void ShowErrorLog();

private:
    ConfigList& m_config;
    ConfigStore& m_store;
    const DiagnosticLog& m_log;
    Hooks m_hooks;
    QWidget* m_window;
    QMenu* m_menu;
    QMenu* m_colorMenu;
    QActionGroup* m_colors;
    QMenu* m_removeMenu;
    QAction* m_logItem;
    QPointer<ErrorLogWindow> m_logWindow;
};

} // namespace orvix
