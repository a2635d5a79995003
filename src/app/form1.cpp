/*
 * Assembles the main window. It holds four web engine browsers on one profile, an HTTP client
 * whose cookie jar mirrors that profile, the menu bar, a toolbar strip of clickable labels over
 * the game view, and the feature panels. Each panel is handed the shared config, store, log,
 * navigation and alerts it needs, and gets callbacks into the window as hook lambdas. Many of
 * these lead to W2, the second window that arrives later through setSecondWindow and may be absent
 * or already destroyed. The constructor ends with FormCreate, which loads the saved configuration,
 * accounts and friends. Closing saves first, can be refused, and then quits the whole application.
 */
#include "app/form1.h"

#include "actions/backpackpanel.h"
#include "actions/mappanel.h"
#include "actions/phrasespanel.h"
#include "actions/takeoffpanel.h"
#include "app/aboutpanel.h"
#include "app/autorizepanel.h"
#include "app/enginecookies.h"
#include "app/esckey.h"
#include "battle/battlechatpanel.h"
#include "browser/freshgamedocuments.h"
#include "browser/webenginebrowser.h"
#include "core/configlayout.h"
#include "core/gameaddress.h"
#include "core/onlinecheck.h"
#include "core/ownerfile.h"
#include "core/programdir.h"
#include "core/requests.h"
#include "desktop/appicon.h"
#include "desktop/loadprogress.h"
#include "desktop/servicemenu.h"
#include "desktop/typingfocus.h"
#include "desktop/windowgeometry.h"
#include "friends/friendslist.h"
#include "friends/friendsonline.h"
#include "info/infolinks.h"
#include "net/networkhttpclient.h"
#include "session/accounts.h"
#include "settings/settingspanel.h"
#include "w2/battlelogredirect.h"
#include "w2/characterpages.h"
#include "w2/form2.h"
#include "widgets/floatingpanel.h"
#include "widgets/style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace orvix {

using namespace Qt::StringLiterals;

// Members are built in their declaration order in the header. That lets m_alerts bind to m_boxes
// and lets m_store, m_nav and m_chat take references to members that already exist. Reordering
// those declarations would hand them unconstructed objects. WebB is the only browser that is
// shown; the chat, online and backpack browsers work hidden.
TForm1::TForm1(QWebEngineProfile* profile, const Hosts& hosts, Alerts* alerts, QWidget* parent)
    : QMainWindow(parent), m_hosts(hosts), m_boxes(this), m_alerts(alerts ? *alerts : m_boxes),
      m_log(m_alerts), m_store(m_config, m_log, m_alerts),
      m_webB(new WebEngineBrowser(profile, WebEngineBrowser::Visibility::Shown, this)),
      m_webChat(new WebEngineBrowser(profile, WebEngineBrowser::Visibility::Hidden, this)),
      m_webOnC(new WebEngineBrowser(profile, WebEngineBrowser::Visibility::Hidden, this)),
      m_webRuk(new WebEngineBrowser(profile, WebEngineBrowser::Visibility::Hidden, this)),
      m_nav(*m_webB, hosts), m_http(new NetworkHttpClient(this)), m_chat(*m_webChat, m_nav),
      m_geometry(std::make_unique<WindowGeometry>(m_log)) {
    setObjectName(u"Form1"_s);
    setWindowTitle(style::kWindowTitle.toString());
    InstallDesktopManners();
    setWindowIcon(AppIcon());
    m_webChat->setObjectName(u"WebChat"_s);
    m_webOnC->setObjectName(u"WebOnC"_s);
    m_webRuk->setObjectName(u"WebRuk"_s);
    m_http->setObjectName(u"HTTP"_s);
    // Cookies are mirrored only when a profile is given, and only for as long as the HTTP client
    // lives, since it is the connections' context.
    if (profile)
        MirrorEngineCookies(*profile, *m_http->manager().cookieJar(), m_http);

    QMenuBar* mm = menuBar();
    mm->setObjectName(u"MM"_s);
    QMenu* accountsMenu = mm->addMenu(u"Авторизация"_s);
    QMenu* infoMenu = mm->addMenu(u"Информация"_s);
    QMenu* friendsMenu = mm->addMenu(u"Tarvoовцы"_s);
    QAction* settingsItem = mm->addAction(u"Настройки"_s);
    settingsItem->setObjectName(u"N34"_s);
    QAction* aboutItem = mm->addAction(u"Об авторах"_s);
    aboutItem->setObjectName(u"N38"_s);

    auto* central = new QWidget(this);
    central->setFont(style::panelFont(central->font()));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QFrame(central);
    m_toolBar->setObjectName(u"ToolBar1"_s);
    m_toolBar->setFixedHeight(22);
    // The window watches the strip's resizes to stretch the coloured band and keep the Orvix-Dazu
    // label at its right edge.
    m_toolBar->installEventFilter(this);
    m_panelMenu = new BorderedFrame(style::kSkyBlue, m_toolBar);
    m_panelMenu->setObjectName(u"PanelMenu"_s);
    // The band starts zero pixels wide; ToolBar1Resize widens it to the strip's width.
    m_panelMenu->setGeometry(0, 2, 0, 18);
    m_panelMenu->setAutoFillBackground(true);
    QPalette bar = m_panelMenu->palette();
    bar.setColor(QPalette::Window, style::kFace);
    // The bar's own text colour; the separator keeps it, clickable labels take their own.
    bar.setColor(QPalette::WindowText, style::kBarText);
    m_panelMenu->setPalette(bar);
    layout->addWidget(m_toolBar);
    m_webB->view()->setObjectName(u"WebB"_s);
    // The stretch factor gives the game view all the height left under the 22-pixel strip.
    layout->addWidget(m_webB->view(), 1);
    setCentralWidget(central);

    m_settings = new SettingsPanel(central);
    m_map = new MapPanel(m_nav, central);
    m_phrases = new PhrasesPanel(
        m_chat, m_config, m_store, [this](const Status& s) { reportFailure(s); }, central);
    m_backpack = new BackpackPanel(*m_webRuk, m_nav, m_log, central);
    m_takeOff = new TakeOffPanel(
        m_nav,
        [this] {
            // Read the list once the game has answered the take-off, or it misses the item.
            if (!m_backpack->isHidden())
                m_webB->WhenFrameLoadsDone([this] { m_backpack->RefreshBackpack(); });
        },
        central);
    m_about = new AboutPanel(Hosts::base(m_hosts.makers), central);
    connect(m_about, &AboutPanel::siteRequested, this, &TForm1::OpenMakersSite);
    connect(aboutItem, &QAction::triggered, m_about, &FloatingPanel::Toggle);
    m_friends =
        new FriendsList(m_config, m_store, m_nav,
                        FriendsList::Hooks{[this](const QString& address) { OpenInW2(address); },
                                           [this] {
                                               // m_w2 is a guarded pointer, so this check covers
                                               // both a W2 not yet set and one already destroyed.
                                               if (m_w2)
                                                   m_w2->hide();
                                           },
                                           [this](const Status& s) { reportFailure(s); }},
                        central);
    m_friends->FillMenu(friendsMenu);
    m_info = new InfoLinks(m_hosts,
                           InfoLinks::Hooks{[this](const QString& address) { OpenInW2(address); },
                                            [this] {
                                                raise();
                                                activateWindow();
                                            }},
                           central);
    m_info->FillMenu(infoMenu);
    // m_accounts is only created further down, so until then the first hook answers an empty login
    // instead of dereferencing null.
    m_battle = new BattleChatPanel(
        *m_http, m_nav, *m_webChat, m_chat, m_hosts, m_log, m_alerts,
        BattleChatPanel::Hooks{[this] { return m_accounts ? m_accounts->OwnLogin() : QString(); },
                               [this] { return CurrentAnalyser(); },
                               [this](const QString& address) { OpenInW2(address); }},
        central);
    // This must run before FriendsOnline is built, because it creates m_label7, which is
    // dereferenced on the next line.
    BuildMenuBar();
    m_online = new FriendsOnline(*m_webOnC, m_log, *m_friends, Hosts::base(m_hosts.makers),
                                 *m_label7, this);
    connect(m_settings, &SettingsPanel::periodicCheckToggled, m_online,
            &FriendsOnline::setPeriodicCheck);
    connect(m_settings, &SettingsPanel::intervalMinutesChanged, m_online,
            &FriendsOnline::setIntervalMinutes);
    connect(settingsItem, &QAction::triggered, m_settings, &FloatingPanel::Toggle);
    m_settings->SaveOnButton(m_config, m_store, [this](const Status& s) { reportFailure(s); });

    m_autorize = new AutorizePanel(central);
    // The first hook reads m_ieVersionOk when it is called, not now. That matters because
    // FormCreate only sets the flag at the end of the constructor.
    m_accounts = std::make_unique<Accounts>(
        *m_webB, m_nav, m_config, m_store, m_alerts,
        Accounts::Hooks{[this] { return m_ieVersionOk; }, [this] { close(); },
                        [this] { LoadAccounts(); }, [this] { m_autorize->hide(); }});
    QAction* other = accountsMenu->addAction(u"Другой..."_s);
    other->setObjectName(u"N2"_s);
    connect(other, &QAction::triggered, this, [this] {
        m_autorize->show();
        m_autorize->raise();
    });
    // Each saved-account item stays hidden until LoadAccounts gives it a name. With kSlots at 5, k
    // runs 1 to 5 and names the items N01 to N05. Item k logs into slot k but shows the name at
    // index k-1, so N01 shows the first name.
    for (int k = 1; k <= Accounts::kSlots; ++k) {
        QAction* item = accountsMenu->addAction(QString());
        item->setObjectName(u"N0%1"_s.arg(k));
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, k] { m_accounts->LoginSaved(k); });
        m_accountItems << item;
    }
    connect(m_autorize, &AutorizePanel::confirmed, this,
            [this](const QString& login, const QString& password) {
                // AddAccount's result goes straight to reportFailure, which shows a box only for a
                // failed status.
                reportFailure(m_accounts->AddAccount(login, password));
            });

    m_timerEsc.setObjectName(u"TimerEsc"_s);
    // The Esc key is polled every 100 ms, but only while Check3 keeps the timer running.
    m_timerEsc.setInterval(100);
    connect(&m_timerEsc, &QTimer::timeout, this, &TForm1::TimerEscTimer);
    // Setting the box from code runs the handler exactly when its state changes.
    connect(m_settings->Check3, &QCheckBox::toggled, this, &TForm1::Check3Click);
    m_webB->setNewWindowHandler([this] { return WebBNewWindow2(); });
    for (WebEngineBrowser* b : {m_webB, m_webChat, m_webOnC, m_webRuk})
        connect(b, &Browser::LogMessage, this, &TForm1::logBrowserMessage);
    // The login typed into the game's own login form becomes the accounts' own login, which the
    // battle chat hook later asks for.
    m_webB->watchLoginForm(LoginAddress(m_nav.MainServerBase()));
    connect(m_webB, &Browser::LoginFormSubmitted, this,
            [this](const QString& login) { m_accounts->setOwnLogin(login); });
    // The game's pages and frames always come from the server (the game asks browsers to keep
    // them for ten minutes).
    QString domain = m_hosts.main;
    if (domain.startsWith(u"www."_s))
        domain = domain.mid(4);
    // Set on the profile, so it also holds for W2, for the windows pages open and for a page
    // that the engine gives a new window's contents.
    m_freshDocuments = new FreshGameDocuments(
        {m_hosts.main, domain, m_hosts.ysmer, m_hosts.krall, m_hosts.bruvik}, this);
    m_profile = profile;
    // The destructor removes this interceptor again, because the profile can outlive this window.
    m_profile->setUrlRequestInterceptor(m_freshDocuments);
    WatchEscKey();
    AddDesktopManners(central);

    // The default size is centred on the primary screen first, as the fallback; Restore then
    // applies saved geometry where there is any.
    resize(602, 537);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_geometry->Restore(*this, objectName());
    // Runs last, once every panel and menu item it fills exists.
    FormCreate();
}

// Adds the service menu, the load progress line and typing focus. The progress line follows WebB's
// page loads only, not those of the hidden browsers or W2. Every analyser radio button also
// refreshes the battle log link hint when toggled.
void TForm1::AddDesktopManners(QWidget* central) {
    m_service = new ServiceMenu(
        menuBar(), Chat::ChatColorNames(), m_config, m_store, m_log,
        ServiceMenu::Hooks{[this](const QString& name) { m_chat.setChatColor(name); },
                           [this] { LoadAccounts(); },
                           [this](const Status& s) { reportFailure(s); }},
        this);
    auto* progress = new LoadProgressLine(m_toolBar, central);
    connect(m_webB->page(), &QWebEnginePage::loadStarted, progress, &LoadProgressLine::Started);
    connect(m_webB->page(), &QWebEnginePage::loadProgress, progress, &LoadProgressLine::Progress);
    connect(m_webB->page(), &QWebEnginePage::loadFinished, progress, &LoadProgressLine::Finished);
    FocusWhenShown(m_autorize, m_autorize->NewLogin, true);
    FocusWhenShown(&m_info->panel(), m_info->panel().EditChar, true);
    FocusWhenShown(&m_friends->editor(), m_friends->editor().TarvooffEdit1, true);
    FocusWhenShown(m_phrases->PanFrRed(), m_phrases->EditFr(), false);
    for (QRadioButton* rb : m_settings->RB)
        connect(rb, &QRadioButton::toggled, m_battle, &BattleChatPanel::UpdateLogLinkHint);
}

TForm1::~TForm1() {
    // W2 outlives this window in some callers: it must not call into what is gone.
    if (m_w2)
        m_w2->attach({});
    // The profile may serve another window after this one.
    m_profile->setUrlRequestInterceptor(nullptr);
}

Browser& TForm1::WebB() {
    return *m_webB;
}

// W2's browser gets the timeout only if it is an engine browser and W2 is already set when this is
// called.
void TForm1::setTimeouts(int ms) {
    m_http->setTimeout(ms);
    for (WebEngineBrowser* b : {m_webB, m_webChat, m_webOnC, m_webRuk})
        b->setTimeout(ms);
    if (m_w2)
        if (auto* engine = qobject_cast<WebEngineBrowser*>(&m_w2->WebB2()))
            engine->setTimeout(ms);
}

QWidget& TForm1::ToolBar1() {
    return *m_toolBar;
}

void TForm1::FormCreate() {
    const QString version = m_webB->EngineVersion();
    // The group title shows only the prefix of the engine version. The flag records whether the
    // full version is accepted, and the accounts' first hook answers with it.
    m_settings->XPGroupBox11->setTitle(u"System: IE version - "_s + EngineVersionPrefix(version));
    m_ieVersionOk = IsAcceptedEngineVersion(version);

    m_phrases->resetPick();
    m_chat.reset();

    // A failed removal is only reported; start-up carries on.
    if (!DiagnosticLog::RemoveOldFile())
        m_alerts.message(u"BugRep-is nil"_s);
    // A kill while W2's page copy was written leaves it under a temporary name.
    RemoveReplaceLeftovers(ProgramFile(u"temp.htm"_s));
    // The configuration is loaded before the accounts, friends and settings steps, which all read
    // the m_config this fills.
    m_store.LoadConfiguration();
    LoadAccounts();
    m_friends->LoadFriends();
    m_settings->ApplySaved(m_config, m_log);
    if (m_settings->checksFriendsOnline())
        m_online->ReadFriendsOnline();
    m_online->ClearOnlineItems();
    m_online->HideEmptyOnlineItems();
}

void TForm1::ShowEntryPage() {
    m_webB->Navigate(m_nav.MainServerBase());
}

// Builds the labels of the coloured band from one table of name, caption, x position and click
// action. An entry with no action is left unconnected. XPLabel15 is made non-clickable as a
// separator. XPLabel7 is kept for FriendsOnline, which connects its own clicks.
void TForm1::BuildMenuBar() {
    struct Item {
        const char16_t* name;
        const char16_t* caption;
        int left;
        std::function<void()> click; // empty: the feature plugs in later, or a separator
    };
    const Item items[] = {
        {u"XPLabel1", u"Обновить", 8,
         [this] { m_nav.NavigateInFrame(u"main"_s, BattleAddress()); }},
        {u"XPLabel6", u"Фразы", 62, [this] { m_phrases->Open(); }},
        {u"XPLabel13", u"Одеть", 106,
         [this] {
             // The list is refreshed before showing, so the panel never opens with a stale
             // backpack.
             m_backpack->RefreshBackpack();
             m_backpack->show();
             m_backpack->raise();
         }},
        {u"XPLabel15", u"\\", 138, {}},
        {u"XPLabel5", u"Снять", 145, [this] { m_takeOff->Toggle(); }},
        {u"XPLabel7", u"Знакомых OnLine -", 181, {}}, // its clicks belong to FriendsOnline
        {u"XPLabel16", u"Приват в бою", 298, [this] { m_battle->ToggleBattleChat(); }},
        {u"XPLabel2", u"Мини-карта", 377, [this] { m_map->Toggle(); }},
        {u"XPLabel3", u"Окно W2", 486,
         [this] {
             if (m_w2)
                 m_w2->BringForward();
         }},
    };
    for (const Item& item : items) {
        const bool separator = QStringView(item.name) == u"XPLabel15";
        auto* label = new ClickLabel(QString::fromUtf16(item.name),
                                     QString::fromUtf16(item.caption), m_panelMenu, !separator);
        // y of 1 sits the labels inside the 18-pixel band, which itself starts 2 pixels down the
        // strip.
        label->move(item.left, 1);
        label->adjustSize();
        if (item.click)
            connect(label, &ClickLabel::clicked, this, item.click);
        if (QStringView(item.name) == u"XPLabel7")
            m_label7 = label;
    }
    // XPLabel4 belongs to the strip, not the band, so the band's width does not limit it. Its x of
    // 584 is replaced by ToolBar1Resize on every resize.
    m_label4 = new ClickLabel(u"XPLabel4"_s, u"Orvix-Dazu"_s, m_toolBar);
    m_label4->setGeometry(584, 3, 60, 16);
    connect(m_label4, &ClickLabel::clicked, this, &TForm1::OpenMakersSite);
}

// A null W2 only clears the pointer; everything else is skipped. A non-null one is attached to the
// shared config, log, info and friends, and its browser's messages are logged.
void TForm1::setSecondWindow(TForm2* w2) {
    m_w2 = w2;
    if (!w2)
        return;
    w2->attach({&m_config, &m_log, m_info, m_friends});
    // UniqueConnection keeps a second call with the same W2 from logging each message twice.
    connect(&w2->WebB2(), &Browser::LogMessage, this, &TForm1::logBrowserMessage,
            Qt::UniqueConnection);
    // Each call replaces the character pages helper, and the lambda below captures the new
    // pointer. Deleting a null pointer on the first call does nothing.
    delete m_characterPages;
    m_characterPages = new CharacterPages(*w2, *m_http, m_hosts, m_log, this);
    w2->CheckCharacterPage = [pages = m_characterPages](const QString& html,
                                                        const CharacterPageInfo& info) {
        pages->CheckCharacterPage(html, info);
    };
    RedirectBattleLogs(*w2, m_hosts, [this] { return CurrentAnalyser(); });
    // W2 is centred over this window as the fallback position, before any saved geometry is
    // restored.
    QRect frame(QPoint(), w2->size());
    frame.moveCenter(geometry().center());
    w2->move(frame.topLeft());
    w2->setWindowIcon(AppIcon());
    m_geometry->Restore(*w2, w2->objectName());
}

void TForm1::logBrowserMessage(const QString& message) {
    m_log.LogError(message);
}

Analyser TForm1::CurrentAnalyser() const {
    return m_settings->CurrentAnalyser();
}

void TForm1::OpenInW2(const QString& address) {
    // Without W2 the address is dropped silently.
    if (!m_w2)
        return;
    m_w2->WebB2().Navigate(address);
    m_w2->BringForward();
}

void TForm1::OpenMakersSite() {
    if (!m_w2)
        return;
    m_w2->WebB2().Navigate(Hosts::base(m_hosts.makers));
    m_w2->BringForward();
}

void TForm1::reportFailure(const Status& status) {
    // Successful statuses are ignored, so callers can pass every result through here.
    if (!status.ok())
        QMessageBox::critical(this, windowTitle(), status.message());
}

void TForm1::LoadAccounts() {
    // Names beyond the list come back empty from value() and hide their item. With two saved
    // names, N03 to N05 are hidden.
    const QStringList names = m_accounts->Names();
    for (int k = 0; k < m_accountItems.size(); ++k) {
        // A login is the user's text: a "&" in it is a letter, not a shortcut mark.
        m_accountItems[k]->setText(QString(names.value(k)).replace(u'&', u"&&"_s));
        m_accountItems[k]->setVisible(!names.value(k).isEmpty());
    }
}

bool TForm1::FormClose() {
    QStringList accounts; // emptied for the last save only
    // With Check1 on, the account lines are blanked so the save leaves them out, and their text is
    // kept in `accounts`.
    if (m_settings->Check1->isChecked())
        for (int line = layout::kAccountsFirst; line <= layout::kAccountsLast; ++line) {
            accounts << m_config.line(line);
            m_config.setLine(line, QString());
        }
    const Status saved = m_store.SaveConfiguration();
    if (!saved.ok()) {
        // A folder where nothing can be saved must not keep the program from ending.
        if (CloseWithoutSaving(saved.message()))
            return true; // the files stay as they are
        // After a refused close the logins go back into the config, so the running program and a
        // later save still have them.
        for (int i = 0; i < accounts.size(); ++i)
            m_config.setLine(layout::kAccountsFirst + i, accounts.at(i));
        return false;
    }
    // clock.htm is removed only after a successful save.
    QFile::remove(ProgramFile(u"clock.htm"_s));
    return true;
}

bool TForm1::CloseWithoutSaving(const QString& error) {
    QMessageBox box(QMessageBox::Critical, windowTitle(), error, QMessageBox::NoButton, this);
    box.setObjectName(u"CloseFailedBox"_s);
    QPushButton* close = box.addButton(u"Закрыть без сохранения"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(u"Отмена"_s, QMessageBox::RejectRole);
    // Esc and Enter both pick Отмена, so only a click on the destructive button ends the program
    // without saving.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == close;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        // Ignoring the event keeps the window open, with the config as it was before the attempt.
        event->ignore();
        return;
    }
    event->accept();
    // Window positions are saved only once the close is accepted, for W2 too if it still exists.
    m_geometry->Save(*this, objectName());
    if (m_w2)
        m_geometry->Save(*m_w2, m_w2->objectName());
    // W2 or a window of the engine's own may still be open; closing this one ends the program.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Resize events are only observed here; passing every event on lets the strip handle them
    // itself as well.
    if (watched == m_toolBar && event->type() == QEvent::Resize)
        ToolBar1Resize();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ToolBar1Resize() {
    // The filter is installed before BuildMenuBar creates XPLabel4, so an early resize must not
    // touch it.
    if (!m_label4)
        return;
    m_panelMenu->resize(m_toolBar->width(), m_panelMenu->height());
    // The label is 60 pixels wide, so width minus 60 puts it flush with the right edge; a
    // 602-pixel strip puts it at x 542.
    m_label4->move(m_toolBar->width() - 60, m_label4->y());
}

Browser* TForm1::WebBNewWindow2() {
    // With Check2 on or no W2, returning null lets the engine open the page in a window of its
    // own.
    if (m_settings->Check2->isChecked() || !m_w2)
        return nullptr;
    return &m_w2->WebB2();
}

void TForm1::TimerEscTimer() {
    // Each tick while Esc is held brings W2 forward again, as long as Check3 keeps the timer
    // running.
    if (m_w2 && EscKeyDown())
        m_w2->BringForward();
}

void TForm1::Check3Click() {
    // The timer state always follows the checkbox, whether it was changed by hand or by ApplySaved
    // during start-up.
    if (m_settings->Check3->isChecked())
        m_timerEsc.start();
    else
        m_timerEsc.stop();
}

} // namespace orvix
