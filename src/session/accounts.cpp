/*
 * Logs into the game by posting the entry form to the main server through WebB, and keeps the
 * saved login and password pairs in configuration slots 1 to kSlots. AddAccount shifts the stored
 * pairs down one slot, writes the new pair into slot 1, and saves before it logs in. LoginSaved
 * and Names read the slots back.
 */
#include "session/accounts.h"

#include "browser/browser.h"
#include "core/alerts.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/requests.h"
#include "session/gamenavigation.h"

namespace orvix {

using namespace Qt::StringLiterals;

Accounts::Accounts(Browser& webB, GameNavigation& nav, ConfigList& config, ConfigStore& store,
                   Alerts& alerts, Hooks hooks)
    : m_webB(webB), m_nav(nav), m_config(config), m_store(store), m_alerts(alerts),
      m_hooks(std::move(hooks)) {}

void Accounts::Login(const QString& login, const QString& password) {
    // The check runs only when the hook is set; a failed check closes the main window instead of
    // posting.
    if (m_hooks.ieVersionOk && !m_hooks.ieVersionOk()) {
        m_alerts.message(u"Не корректная версия IE"_s);
        if (m_hooks.closeMainWindow)
            m_hooks.closeMainWindow();
        return;
    }
    // Always the main server, whatever city the browser shows.
    m_webB.Navigate2(LoginAddress(m_nav.MainServerBase()), QString(),
                     cp1251::encode(LoginBody(login, password)));
    // Recorded as soon as the post has been sent, whatever the server answers.
    m_ownLogin = login;
}

Status Accounts::AddAccount(const QString& login, const QString& password) {
    // Every account moves one slot down; the oldest drops out.
    for (int slot = kSlots; slot >= 2; --slot) {
        m_config.setLine(layout::accountLoginLine(slot),
                         m_config.line(layout::accountLoginLine(slot - 1)));
        m_config.setLine(layout::accountPasswordLine(slot),
                         m_config.line(layout::accountPasswordLine(slot - 1)));
    }
    m_config.setLine(layout::accountLoginLine(1), login);
    m_config.setLine(layout::accountPasswordLine(1), password);
    // On failure the shifted pairs stay in memory, but no login takes place and no hook is called.
    if (Status saved = m_store.SaveConfiguration(); !saved.ok())
        return saved;
    Login(login, password);
    if (m_hooks.accountsChanged)
        m_hooks.accountsChanged();
    if (m_hooks.hidePanel)
        m_hooks.hidePanel();
    return Status::success();
}

void Accounts::LoginSaved(int k) {
    // An out-of-range k does nothing; an empty slot is still posted with empty strings.
    if (k >= 1 && k <= kSlots)
        Login(m_config.line(layout::accountLoginLine(k)),
              m_config.line(layout::accountPasswordLine(k)));
}

// The list always has kSlots entries; some of them may be empty.
QStringList Accounts::Names() const {
    QStringList names;
    for (int k = 1; k <= kSlots; ++k)
        names << m_config.line(layout::accountLoginLine(k));
    return names;
}

} // namespace orvix
