/*
 * Builds the "Информация" menu's actions from a fixed link table plus a character search, and a
 * small panel for typing the character's name. Each link action builds its address from its page
 * and the current hosts when triggered, and hands it to the openInW2 hook. FillMenu lays the same
 * actions into a menu, putting links that share a submenu title into one submenu, which is created
 * at its first link. The panel's button or Enter copies the private prefix for the typed name and
 * opens that character's info page on the main server.
 */
#include "info/infolinks.h"

#include "core/hosts.h"
#include "core/requests.h"
#include "friends/friendslist.h"
#include "widgets/style.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// action becomes the QAction object name and caption its text. The strings are static UTF-16
// literals.
struct Link {
    const char16_t* action;
    const char16_t* caption;
    const char16_t* submenu; // nullptr: straight in "Информация"
    InfoPage page;
};

// The order matters: m_actions holds the search first, then one action per row in this order, and
// FillMenu matches rows to actions by index. Rows with the same submenu keep their order inside
// it.
const Link kLinks[] = {
    {u"ForumHalden", u"Форум Halden", u"Форумы", InfoPage::ForumHalden},
    {u"ForumYsmer", u"Форум Ysmer", u"Форумы", InfoPage::ForumYsmer},
    {u"ForumKrall", u"Форум Krall", u"Форумы", InfoPage::ForumKrall},
    {u"ForumBruvik", u"Форум Bruvik", u"Форумы", InfoPage::ForumBruvik},
    {u"ForumOrvix", u"Форум Orvix", u"Форумы", InfoPage::ForumOrvix},
    {u"magHalden", u"Магазин Halden", u"Магазины", InfoPage::ShopHalden},
    {u"magYsmer", u"Магазин Ysmer", u"Магазины", InfoPage::ShopYsmer},
    {u"magKrall", u"Магазин Krall", u"Магазины", InfoPage::ShopKrall},
    {u"magBruvik", u"Магазин Bruvik", u"Магазины", InfoPage::ShopBruvik},
    {u"gazPellum", u"Pellum", u"Газеты", InfoPage::NewsPellum},
    {u"encl", u"Энцклопедия", nullptr, InfoPage::Encyclopedia},
    {u"rasch", u"Рас. опыта", nullptr, InfoPage::ExperienceTable},
};

} // namespace

// Fixed pixel layout. The close button hides the panel through HideAndFlag.
SearchPanel::SearchPanel(QWidget* parent)
    : FloatingPanel(u"PanelFCar"_s, QRect(272, 144, 249, 65), parent, false) {
    auto* group = new QGroupBox(u"Поиск чара:"_s, this);
    group->setGeometry(4, 2, 241, 40);
    EditChar = new QLineEdit(group);
    EditChar->setObjectName(u"EditChar"_s);
    EditChar->setAccessibleName(u"Имя чара"_s);
    EditChar->setGeometry(4, 16, 233, 19);
    XPButton48 = new QPushButton(u"Найти..."_s, this);
    XPButton48->setObjectName(u"XPButton48"_s);
    XPButton48->setGeometry(150, 45, 70, 17);
    XPButton47 =
        style::addCloseButton(this, u"XPButton47"_s, {226, 45}, this, &FloatingPanel::HideAndFlag);
}

InfoLinks::InfoLinks(const Hosts& hosts, Hooks hooks, QWidget* panelParent)
    : QObject(panelParent), m_hosts(hosts), m_hooks(std::move(hooks)),
      m_panel(new SearchPanel(panelParent)) {
    auto* find = new QAction(u"Найти чара..."_s, this);
    find->setObjectName(u"FindChar"_s);
    connect(find, &QAction::triggered, this, &InfoLinks::FindCharExecute);
    // The search is always m_actions.first(), ahead of the link actions.
    m_actions << find;
    // link refers into the static table, so capturing it by reference in the lambda below stays
    // valid for the whole run.
    for (const Link& link : kLinks) {
        auto* item = new QAction(QString::fromUtf16(link.caption), this);
        item->setObjectName(QString::fromUtf16(link.action));
        // The host is looked up when chosen, so a changed host name is followed.
        connect(item, &QAction::triggered, this, [this, &link] {
            if (m_hooks.openInW2)
                m_hooks.openInW2(InfoPageAddress(link.page, m_hosts));
        });
        m_actions << item;
    }
    connect(m_panel->XPButton48, &QPushButton::clicked, this, &InfoLinks::FindCharacter);
    connect(m_panel->EditChar, &QLineEdit::returnPressed, this, &InfoLinks::FindCharacter);
}

// The submenu map is local to each call, so each menu filled gets its own submenus, while the
// actions themselves are shared. The table gives: the search, then Форумы with five forums,
// Магазины with four shops, Газеты with one, and finally two direct entries.
void InfoLinks::FillMenu(QMenu* info) const {
    info->addAction(m_actions.first());
    QMap<QString, QMenu*> submenus;
    for (std::size_t i = 0; i < std::size(kLinks); ++i) {
        QMenu* into = info;
        if (kLinks[i].submenu) {
            const QString title = QString::fromUtf16(kLinks[i].submenu);
            // A missing title inserts a null pointer, so the first link with a new title creates
            // its submenu.
            QMenu*& sub = submenus[title];
            if (!sub)
                sub = info->addMenu(title);
            into = sub;
        }
        // i + 1 skips the search action at index 0.
        into->addAction(m_actions.at(qsizetype(i) + 1));
    }
}

// A linear search by object name. Returns nullptr when no action matches.
QAction* InfoLinks::action(const QString& name) const {
    for (QAction* item : m_actions)
        if (item->objectName() == name)
            return item;
    return nullptr;
}

void InfoLinks::FindCharExecute() {
    // Chosen in W2's menu, the panel would otherwise open behind it.
    if (m_hooks.bringMainForward)
        m_hooks.bringMainForward();
    m_panel->show();
    m_panel->raise();
}

void InfoLinks::FindCharacter() {
    // The panel hides before the search; an empty name is still copied and opened.
    m_panel->HideAndFlag();
    const QString name = m_panel->EditChar->text();
    CopyPrivatePrefix(name);
    if (m_hooks.openInW2)
        m_hooks.openInW2(InfoAddress(Hosts::base(m_hosts.main), name));
}

} // namespace orvix
