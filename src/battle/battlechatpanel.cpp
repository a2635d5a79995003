/*
 * Shows both teams of the user's current battle and lets the user send private messages to picked
 * members and open the battle's log. ToggleBattleChat fetches the info page to learn the log
 * reference, shows the panel and calls ReadBattleTeams. ReadBattleTeams fetches the log page into
 * m_memo2, and showTeams fills the two lists and captions from it. m_busy keeps one fetch running
 * at a time. The event filter keeps picks to one team and turns Enter in the memo into a send.
 */
#include "battle/battlechatpanel.h"

#include "actions/chat.h"
#include "browser/browser.h"
#include "core/alerts.h"
#include "core/battle.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "core/requests.h"
#include "core/wire.h"
#include "net/httpclient.h"
#include "session/gamenavigation.h"
#include "widgets/style.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Builds a team list. ExtendedSelection allows several picks, and the custom context menu policy
// turns a right-click into a customContextMenuRequested signal, which the constructor connects to
// putPrefixes.
QListWidget* teamList(const QString& name, QColor text, QGroupBox* box) {
    auto* list = new QListWidget(box);
    list->setObjectName(name);
    list->setGeometry(4, 15, 148, 226);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, style::kFace);
    p.setColor(QPalette::Text, text);
    list->setPalette(p);
    return list;
}

// A screen reader would otherwise name the inner box after the outer one and the list after
// nothing: both say what the box's caption says, whenever it changes.
void setTeamCaption(QGroupBox* box, QListWidget* list, const QString& caption) {
    box->setTitle(caption);
    box->setAccessibleName(caption);
    list->setAccessibleName(caption);
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

BattleChatPanel::BattleChatPanel(HttpClient& http, GameNavigation& nav, Browser& webChat,
                                 const Chat& chat, const Hosts& hosts, DiagnosticLog& log,
                                 Alerts& alerts, Hooks hooks, QWidget* parent)
    : FloatingPanel(u"XPPanelPrBatt"_s, QRect(264, 24, 326, 406), parent), m_http(http), m_nav(nav),
      m_webChat(webChat), m_chat(chat), m_hosts(hosts), m_log(log), m_alerts(alerts),
      m_hooks(std::move(hooks)) {
    auto* all = new QGroupBox(u"Приват в бою:"_s, this);
    all->setGeometry(4, 2, 318, 264);
    XPGroupBox15 = new QGroupBox(u"Команда:"_s, all);
    XPGroupBox15->setObjectName(u"XPGroupBox15"_s);
    XPGroupBox15->setGeometry(3, 15, 156, 245);
    XPGroupBox16 = new QGroupBox(u"Команда:"_s, all);
    XPGroupBox16->setObjectName(u"XPGroupBox16"_s);
    XPGroupBox16->setGeometry(159, 15, 156, 245);
    List1 = teamList(u"List1"_s, style::kTeam1Text, XPGroupBox15);
    List2 = teamList(u"List2"_s, style::kTeam2Text, XPGroupBox16);
    // Called with the current titles so the accessible names are set before any teams are read.
    setTeamCaption(XPGroupBox15, List1, XPGroupBox15->title());
    setTeamCaption(XPGroupBox16, List2, XPGroupBox16->title());

    auto* privateBox = new QGroupBox(u"Окно привата:"_s, this);
    privateBox->setObjectName(u"XPGroupBox17"_s);
    privateBox->setGeometry(4, 268, 318, 110);
    MemoChatInBattle = new QPlainTextEdit(privateBox);
    MemoChatInBattle->setObjectName(u"MemoChatInBattle"_s);
    MemoChatInBattle->setAccessibleName(u"Окно привата"_s);
    MemoChatInBattle->setGeometry(6, 16, 305, 89);
    MemoChatInBattle->setFrameShape(QFrame::NoFrame);
    MemoChatInBattle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoChatInBattle->setContextMenuPolicy(Qt::CustomContextMenu);
    MemoChatInBattle->setFont(style::serifFont(12));

    XPLabel17 = new ClickLabel(u"XPLabel17"_s, u"Ссылка на лог боя тут"_s, this);
    XPLabel17->setGeometry(8, 385, 150, 16);
    XPButton51 = new QPushButton(u"Обновить..."_s, this);
    XPButton51->setObjectName(u"XPButton51"_s);
    XPButton51->setGeometry(214, 383, 80, 19);
    XPButton52 =
        style::addCloseButton(this, u"XPButton52"_s, {300, 384}, this, &FloatingPanel::HideAndFlag);

    connect(XPLabel17, &ClickLabel::clicked, this, &BattleChatPanel::XPLabel17Click);
    connect(XPButton51, &QPushButton::clicked, this, &BattleChatPanel::ReadBattleTeams);
    for (QListWidget* list : {List1, List2}) {
        // A press anywhere in a list, an empty one too, keeps the picks within one team.
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { openEntryPage(list); });
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list] { putPrefixes(list); });
        // Picks made with the keyboard keep to one team too.
        QListWidget* other = list == List1 ? List2 : List1;
        // Only a list that gained picks clears the other one. Clearing the other list fires its
        // own signal, but with nothing selected there, it does not clear back, so the two signals
        // do not loop.
        connect(list, &QListWidget::itemSelectionChanged, this, [list, other] {
            if (!list->selectedItems().isEmpty())
                other->clearSelection();
        });
    }
    // The filter sits on the memo for key presses and on its viewport for mouse presses.
    MemoChatInBattle->installEventFilter(this);
    MemoChatInBattle->viewport()->installEventFilter(this);
    // A right-click in the memo empties it.
    connect(MemoChatInBattle, &QWidget::customContextMenuRequested, MemoChatInBattle,
            &QPlainTextEdit::clear);
    UpdateLogLinkHint();
}

void BattleChatPanel::connectionError(const QString& address) {
    m_log.LogError(u"Ошибка связи: "_s + address);
}

void BattleChatPanel::ToggleBattleChat() {
    // A shown panel just hides. Hiding is allowed even while a fetch runs.
    if (!hiddenFlag()) {
        HideAndFlag();
        return;
    }
    if (m_busy)
        return;
    m_busy = true;
    const QString login = m_hooks.ownLogin ? m_hooks.ownLogin() : QString();
    const QString address = InfoAddress(m_nav.ServerBase(), login);
    m_http.Get(WireUrl(address), [this, address](bool ok, const QByteArray& body) {
        m_busy = false;
        if (!ok)
            connectionError(address);
        // A failed fetch is logged, then read as empty text.
        const BattleLink link = ReadBattleLink(ok ? cp1251::decode(body) : QString());
        if (!link.inBattle) {
            m_alerts.message(u"Вы не в бою!"_s);
            return;
        }
        // The panel is shown only when the user is in a battle, and the teams are read only then.
        m_logRef = link.logRef;
        Toggle();
        ReadBattleTeams();
    });
}

void BattleChatPanel::ReadBattleTeams() {
    // An unchanged reference already shown is not fetched again. m_lastLogRef changes only when
    // teams were read, so a failed read can be retried with Обновить.
    if (m_logRef.isEmpty() || m_logRef == m_lastLogRef || m_busy)
        return;
    List1->clear();
    List2->clear();
    m_busy = true;
    // The reference is captured here so the answer is credited to the battle asked for, even if
    // m_logRef changes meanwhile.
    const QString logRef = m_logRef;
    const QString address = BattleLogPageAddress(m_nav.ServerBase(), logRef);
    m_http.Get(WireUrl(address), [this, address, logRef](bool ok, const QByteArray& body) {
        m_busy = false;
        // On failure, m_memo2 keeps its earlier text, and showTeams reads that.
        if (ok)
            m_memo2 = cp1251::decode(body);
        else
            connectionError(address);
        showTeams(logRef);
    });
}

void BattleChatPanel::showTeams(const QString& logRef) {
    const auto teams = orvix::ReadBattleTeams(m_memo2);
    // With nothing read, the lists stay as ReadBattleTeams cleared them, and m_lastLogRef keeps
    // its old value.
    if (!teams)
        return;
    List1->clear();
    List2->clear();
    List1->addItems(teams->list1);
    List2->addItems(teams->list2);
    m_lastLogRef = logRef;
    // Captions depend on both lists' entries and on the user's own login.
    const TeamCaptions c = BattleTeamCaptions(entries(List1), entries(List2),
                                              m_hooks.ownLogin ? m_hooks.ownLogin() : QString());
    setTeamCaption(XPGroupBox15, List1, c.box15);
    setTeamCaption(XPGroupBox16, List2, c.box16);
}

void BattleChatPanel::openEntryPage(QListWidget* list) {
    const QListWidgetItem* focused = list->currentItem();
    if (!focused || !m_hooks.openInW2)
        return;
    // Uses the list's current item, which the double-click has just set.
    m_hooks.openInW2(InfoAddress(m_nav.ServerBase(), BattleEntryName(focused->text())));
}

void BattleChatPanel::putPrefixes(QListWidget* list) {
    QString text = MemoChatInBattle->toPlainText();
    // Each picked entry is put in front of the text, so the last picked row ends up first.
    // Example: with rows A and B picked, "hi" becomes " private [B]  private [A] hi".
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            text = u" private ["_s + BattleEntryName(list->item(i)->text()) + u"] "_s + text;
    MemoChatInBattle->setPlainText(text);
    MemoChatInBattle->moveCursor(QTextCursor::End);
}

void BattleChatPanel::SendMessage() {
    // Names in the prefixes come from the game's pages; neither they nor the typed text can
    // change the request's structure.
    m_webChat.Navigate(m_chat.ChatAddress(MemoChatInBattle->toPlainText().mid(1)));
    MemoChatInBattle->clear();
}

void BattleChatPanel::UpdateLogLinkHint() {
    const Analyser analyser = m_hooks.analyser ? m_hooks.analyser() : Analyser::None;
    // With an analyser chosen, the hint is empty and the tooltip goes away.
    const QString hint =
        analyser == Analyser::None ? u"Выберите анализатор в настройках"_s : QString();
    XPLabel17->setToolTip(hint);
    XPLabel17->setAccessibleDescription(hint);
}

void BattleChatPanel::XPLabel17Click() {
    const Analyser analyser = m_hooks.analyser ? m_hooks.analyser() : Analyser::None;
    const QString address = BattleLogLinkAddress(m_nav.ServerBase(), m_logRef, analyser, m_hosts);
    // An empty address means no link could be built for this reference and analyser, so nothing
    // opens.
    if (!address.isEmpty() && m_hooks.openInW2)
        m_hooks.openInW2(address);
}

bool BattleChatPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool listArea = watched == List1->viewport() || watched == List2->viewport();
    // The right button never picks: the prefixes are those of the entries picked before it. The
    // context menu request still follows the press.
    if (listArea &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    // Only a left click takes picks away; a right-click puts their prefixes in.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A left press in one list, even on an empty area, takes picks away from the other list.
        if (watched == List1->viewport())
            List2->clearSelection();
        else if (watched == List2->viewport())
            List1->clearSelection();
        else if (watched == MemoChatInBattle->viewport()) {
            List1->clearSelection();
            List2->clearSelection();
        }
    }
    if (watched == MemoChatInBattle && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter sends the memo instead of adding a new line. The key's modifiers are not
        // checked.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SendMessage();
            return true;
        }
    }
    return FloatingPanel::eventFilter(watched, event);
}

} // namespace orvix
