/*
 * Builds the W2 browser window: a toolbar with history, reload, stop and Self/New buttons and an
 * address field above the page view, plus an information menu and a friends menu. The constructor
 * wires the browser's signals, setPageView adds the view, and attach supplies the config, log,
 * friends list and information links. After each navigation the address field follows the location
 * when following is on, and the battle-log hook runs. After each document, temp.htm is removed and
 * the page is captured into m_memo1 and read on a worker, and the result goes to
 * CheckCharacterPage. Closing only hides the window.
 */
#include "w2/form2.h"

#include "core/addressdisplay.h"
#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/diagnosticlog.h"
#include "core/programdir.h"
#include "friends/friendslist.h"
#include "info/infolinks.h"
#include "w2/characterpages.h"
#include "widgets/style.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QVBoxLayout>

namespace orvix {

using namespace Qt::StringLiterals;

TForm2::TForm2(Browser& webB2, QWidget* parent) : QMainWindow(parent), m_webB2(webB2) {
    setObjectName(u"Form2"_s);
    setWindowTitle(style::kWindowTitle.toString());
    // No minimise button: W2 is hidden, not minimised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(539, 408);

    auto* central = new QWidget(this);
    central->setFont(style::panelFont(central->font()));
    // The layout is kept so setPageView can add the view later. Added with stretch 1, the view
    // takes all the height that the 27-pixel toolbar leaves.
    auto* layout = m_layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QFrame(central);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setFixedHeight(27);
    ToolBar1->setAutoFillBackground(true);
    QPalette bar = ToolBar1->palette();
    bar.setColor(QPalette::Window, style::kFace);
    ToolBar1->setPalette(bar);
    // ToolBar1 has no layout of its own: its resizes reach ToolBar1Resize through this filter.
    ToolBar1->installEventFilter(this);
    PanelMenu = new QFrame(ToolBar1);
    PanelMenu->setObjectName(u"PanelMenu"_s);
    PanelMenu->setFrameShape(QFrame::Box);
    PanelMenu->setGeometry(0, 2, 539, 23);
    QPalette menu = PanelMenu->palette();
    menu.setColor(QPalette::WindowText, style::kSkyBlue);
    menu.setColor(QPalette::ButtonText, style::kBarText);
    PanelMenu->setPalette(menu);
    layout->addWidget(ToolBar1);

    // Every toolbar button sits 3 pixels down and is 17 high inside PanelMenu. Tab focus means a
    // click doesn't take focus from the page. Only the symbol captions get an accessible name.
    const auto button = [this](const QString& name, const QString& caption, int left, int width,
                               const QString& accessible) {
        auto* b = new QPushButton(caption, PanelMenu);
        b->setObjectName(name);
        b->setGeometry(left, 3, width, 17);
        b->setFocusPolicy(Qt::TabFocus);
        if (!accessible.isEmpty())
            b->setAccessibleName(accessible);
        return b;
    };
    XPButton1 = button(u"XPButton1"_s, u"<"_s, 5, 17, u"Назад"_s);
    XPButton2 = button(u"XPButton2"_s, u"Обновить"_s, 21, 58, {});
    XPButton4 = button(u"XPButton4"_s, u"S"_s, 78, 18, u"Стоп"_s);
    XPButton3 = button(u"XPButton3"_s, u">"_s, 94, 17, u"Вперёд"_s);
    XPButton5 = button(u"XPButton5"_s, u"Self"_s, 110, 32, {});
    UrlEdit = new QLineEdit(u"http://"_s, PanelMenu);
    UrlEdit->setObjectName(u"UrlEdit"_s);
    UrlEdit->setAccessibleName(u"Адрес"_s);
    UrlEdit->setGeometry(144, 3, 380, 17);
    UrlEdit->setFrame(false);
    UrlEdit->setFont(style::serifFont(13));
    QPalette address = UrlEdit->palette();
    address.setColor(QPalette::Base, style::kFace);
    address.setColor(QPalette::Text, style::kNavy);
    UrlEdit->setPalette(address);

    setCentralWidget(central);

    // Back and Forward go through historyStep, which can skip entries. A failed Status is only
    // logged.
    connect(XPButton1, &QPushButton::clicked, this,
            [this] { logFailure(historyStep(-1), u"Ошибка - GoBack"_s); });
    connect(XPButton3, &QPushButton::clicked, this,
            [this] { logFailure(historyStep(+1), u"Ошибка - GoForward"_s); });
    connect(XPButton4, &QPushButton::clicked, this,
            [this] { logFailure(m_webB2.Stop(), u"Ошибка - Stop"_s); });
    // "Обновить" loads whatever UrlEdit holds, fresh from the server, which need not be the page
    // shown.
    connect(XPButton2, &QPushButton::clicked, this, &TForm2::NavigateToUrlEdit);
    connect(UrlEdit, &QLineEdit::returnPressed, this, &TForm2::NavigateToUrlEdit);
    connect(XPButton5, &QPushButton::clicked, this, &TForm2::ToggleSelfMode);

    // A page that starts loading here brings the window forward.
    connect(&m_webB2, &Browser::BeforeNavigate2, this, &TForm2::BringForward);
    // "Self" loads the address the page asked for: the status text is empty when a script, not
    // a pointed link, opens the window.
    m_webB2.setNewWindowHandler([this]() -> Browser* { return m_openInSelf ? &m_webB2 : nullptr; });
    connect(&m_webB2, &Browser::NavigateComplete2, this, &TForm2::WebB2NavigateComplete2);
    connect(&m_webB2, &Browser::DocumentComplete, this, &TForm2::WebB2DocumentComplete);
}

void TForm2::setPageView(QWidget* view) {
    view->setObjectName(u"WebB2"_s);
    m_layout->addWidget(view, 1);
}

// Can run again: the menu bar and friend items are rebuilt from scratch, and both hooks are
// cleared so ones made for earlier bindings don't survive.
void TForm2::attach(const Bindings& bindings) {
    m_bindings = bindings;
    CheckCharacterPage = {};
    RedirectBattleLog = {};
    QMenuBar* mm2 = menuBar();
    mm2->setObjectName(u"MM2"_s);
    mm2->clear();
    m_friendItems.clear();
    if (bindings.info)
        bindings.info->FillMenu(mm2->addMenu(u"Информация"_s));
    m_friendsMenu = mm2->addMenu(u"Tarvoовцы"_s);
    if (bindings.friends) {
        m_friendsMenu->addAction(bindings.friends->New());
        // Own items, so that their captions follow the list only when W2 is shown again.
        for (int slot = 1; slot <= kFriendSlots; ++slot) {
            QAction* item = m_friendsMenu->addAction(QString());
            item->setObjectName(u"W2on%1"_s.arg(slot));
            // W2's item triggers the main list's action for the same slot, so both menus act
            // alike.
            QAction* main = bindings.friends->on(slot);
            connect(item, &QAction::triggered, main, &QAction::trigger);
            m_friendItems << item;
        }
    }
    FillFriendsMenu();
}

// With no config bound, the items keep the empty captions attach gave them. Slots count from 1 to
// match friendLine, so item 0 shows slot 1. An empty name hides its item.
void TForm2::FillFriendsMenu() {
    if (!m_bindings.config)
        return;
    for (int slot = 1; slot <= m_friendItems.size(); ++slot) {
        const QString name = m_bindings.config->line(layout::friendLine(slot));
        m_friendItems[slot - 1]->setText(MenuCaption(name));
        m_friendItems[slot - 1]->setVisible(!name.isEmpty());
    }
}

// Runs on every BeforeNavigate2, also when a page navigates by itself. Show comes first, since a
// hidden window cannot be raised or activated.
void TForm2::BringForward() {
    show();
    raise();
    activateWindow();
}

// The caption names the mode now in force.
void TForm2::ToggleSelfMode() {
    m_openInSelf = !m_openInSelf;
    XPButton5->setText(m_openInSelf ? u"Self"_s : u"New"_s);
}

void TForm2::NavigateToUrlEdit() {
    // From the server, not the cache, as the old browser's no-cache flags asked.
    m_webB2.Navigate(TypedAddress(UrlEdit->text()),
                     Browser::NoReadFromCache | Browser::NoWriteToCache, QString());
}

Status TForm2::historyStep(int direction) {
    // A character page and its copy are one page to the player: a step never lands on the game
    // page right in front of its own copy, which would only make the copy again and lose the
    // way forward.
    const Browser::History history = m_webB2.SessionHistory();
    const QStringList& items = history.addresses;
    const int current = history.current;
    const auto address = [&items](int i) { return items.value(i); };
    const auto gamePageOfCopy = [&](int i) {
        const QString copyOf = CharacterPages::CopyOf(address(i + 1));
        return !copyOf.isEmpty() && copyOf == address(i);
    };
    // For example, with history [A, G, copy of G] at 0 going forward, target 1 is G and entry 2 is
    // its copy, so target becomes 2 and GoToHistoryEntry(2) runs. From 2 going back, target lands
    // on 0. Without a skip, the plain GoBack or GoForward is used.
    int target = current + direction;
    if (target >= 0 && target < items.size() && gamePageOfCopy(target))
        target += direction;
    if (target == current + direction)
        return direction < 0 ? m_webB2.GoBack() : m_webB2.GoForward();
    // Skipping can run off the end: with [G, copy of G] at 1, going back gives -1 and a failure
    // instead of G.
    if (target < 0 || target >= items.size())
        return Status::failure(u"There is no page to go to."_s);
    return m_webB2.GoToHistoryEntry(target);
}

// While following is off, the field keeps the text last put there, for example the game page's
// address that CharacterPages sets for its copy.
void TForm2::WebB2NavigateComplete2() {
    if (m_followAddress)
        UrlEdit->setText(DisplayAddress(m_webB2.LocationURL()));
    if (RedirectBattleLog)
        RedirectBattleLog();
}

void TForm2::WebB2DocumentComplete() {
    const QString tempFile = ProgramFile(u"temp.htm"_s);
    if (QFile::exists(tempFile) && !QFile::remove(tempFile) && m_bindings.log)
        m_bindings.log->LogError(u"Оштбка I/O "_s + QDir::toNativeSeparators(tempFile));
    // The capture needs a log, so without one CheckCharacterPage never runs.
    if (!m_bindings.log)
        return;
    // ReadCharacterPage runs on the capture's worker; only the result callback, back on this
    // thread, calls the hook. A capture overtaken by a newer one, or one that fails, never reaches
    // it.
    CaptureAndReadPage(
        m_webB2, m_memo1, *m_bindings.log,
        [](const QString& page) { return ReadCharacterPage(page); },
        [this](const QString& page, const CharacterPageInfo& info) {
            if (CheckCharacterPage)
                CheckCharacterPage(page, info);
        });
}

void TForm2::logFailure(const Status& status, const QString& message) {
    if (!status.ok() && m_bindings.log)
        m_bindings.log->LogError(message);
}

// Ignoring the close keeps the window and its browser alive; BringForward shows it again when a
// page starts loading.
void TForm2::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

// Show events that the window system sends by itself don't refill the menu; only shows the program
// asks for do.
void TForm2::showEvent(QShowEvent* event) {
    // Every time W2 comes up, its friends menu catches up with the list.
    if (!event->spontaneous())
        FillFriendsMenu();
    QMainWindow::showEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ToolBar1 && event->type() == QEvent::Resize)
        ToolBar1Resize();
    return QMainWindow::eventFilter(watched, event);
}

// UrlEdit starts at x 144 and keeps 4 pixels free on the right, hence width - 148; for example,
// 539 gives 391.
void TForm2::ToolBar1Resize() {
    PanelMenu->resize(ToolBar1->width(), PanelMenu->height());
    UrlEdit->resize(PanelMenu->width() - 148, UrlEdit->height());
}

} // namespace orvix
