/*
 * Builds the phrases panel and its editor, a sibling panel under the same parent. Labels show
 * configuration lines cut by First50. A click sends the line through Chat, and hovering loads it
 * into the editor while picking is armed. A right-click opens the editor and disarms picking, so
 * the chosen line holds. Done or Enter writes the line back, reloads the labels, saves the
 * configuration and re-arms picking.
 */
#include "actions/phrasespanel.h"

#include "core/configlist.h"
#include "core/configstore.h"
#include "core/gameaddress.h"
#include "widgets/style.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace orvix {

using namespace Qt::StringLiterals;

PhraseLabel::PhraseLabel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    // Phrases are the user's text: markup in them is shown, never rendered.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(style::serifFont(12));
    setTextColor(style::kNavy);
}

void PhraseLabel::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor PhraseLabel::textColor() const {
    return palette().color(QPalette::WindowText);
}

void PhraseLabel::enterEvent(QEnterEvent* event) {
    emit entered();
    QLabel::enterEvent(event);
}

void PhraseLabel::leaveEvent(QEvent* event) {
    emit left();
    QLabel::leaveEvent(event);
}

void PhraseLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release must land inside the label, so a press dragged off it sends nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void PhraseLabel::contextMenuEvent(QContextMenuEvent* event) {
    emit editRequested();
    // Accepting keeps the event from going on to the parent widget.
    event->accept();
}

PhrasesPanel::PhrasesPanel(Chat& chat, ConfigList& config, ConfigStore& store,
                           std::function<void(const Status&)> reportFailure, QWidget* parent)
    : FloatingPanel(u"PanelFr"_s, QRect(3, 25, 254, 200), parent), m_chat(chat), m_config(config),
      m_store(store), m_reportFailure(std::move(reportFailure)) {
    auto* group = new QGroupBox(u"Фразы:"_s, this);
    group->setGeometry(4, 2, 246, 176);
    for (int n = 1; n <= kPhrases; ++n) {
        // n = 1 gives XPPanel2 and n = 10 gives XPPanel11. Rows sit 16 pixels apart, so the tenth
        // ends at 158 + 17 = 175, inside the 176-high box.
        auto* label = new PhraseLabel(u"XPPanel%1"_s.arg(n + 1), group);
        label->setGeometry(4, 14 + (n - 1) * 16, 239, 17);
        connect(label, &PhraseLabel::clicked, this, [this, n] { PhraseClick(n); });
        connect(label, &PhraseLabel::entered, this, [this, n, label] {
            label->setTextColor(style::kPhraseHover);
            label->setToolTip(PlainToolTip(label->text()));
            if (m_pickArmed)
                SelectPhrase(layout::phraseLine(n));
        });
        // Leaving restores the chat's phrase colour, not the navy set at construction, so a colour
        // chosen by LoadPhrases reaches each row only once the pointer has left it.
        connect(label, &PhraseLabel::left, this,
                [this, label] { label->setTextColor(m_chat.PhraseFontColor()); });
        connect(label, &PhraseLabel::editRequested, this, [this, n] { PopFRPopup(n); });
        m_phrases[n - 1] = label;
    }
    m_close =
        style::addCloseButton(this, u"XPButton41"_s, {233, 180}, this, &FloatingPanel::Toggle);

    m_editor = new FloatingPanel(u"PanFrRed"_s, QRect(3, 226, 254, 66), parent);
    auto* editGroup = new QGroupBox(u"Редактор фраз:"_s, m_editor);
    editGroup->setGeometry(4, 2, 246, 60);
    m_edit = new QLineEdit(editGroup);
    m_edit->setObjectName(u"EditFr"_s);
    m_edit->setAccessibleName(u"Фраза"_s);
    m_edit->setGeometry(5, 15, 236, 20);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, m_edit,
            [this](const QString& text) { m_edit->setToolTip(PlainToolTip(text)); });
    m_done = new QPushButton(u"Готово"_s, editGroup);
    m_done->setObjectName(u"XPButton43"_s);
    m_done->setGeometry(5, 38, 75, 19);
    connect(m_done, &QPushButton::clicked, this, [this] { storeEdit(First50(m_edit->text())); });
    m_editorClose = style::addCloseButton(editGroup, u"XPButton42"_s, {224, 39}, this, [this] {
        // Closing the editor discards the edit but re-arms picking.
        m_pickArmed = true;
        m_editor->hide();
    });
}

void PhrasesPanel::LoadPhrases() {
    for (int n = 1; n <= kPhrases; ++n)
        m_phrases[n - 1]->setText(First50(m_config.line(layout::phraseLine(n))));
    // Setting the colour here keeps PhraseFontColor in step with the configuration each time the
    // phrases are reloaded.
    m_chat.setChatColor(m_config.line(layout::kChatColorLine));
}

void PhrasesPanel::SelectPhrase(int line) {
    m_edit->setText(m_config.line(line));
    m_editLine = line;
}

void PhrasesPanel::Open() {
    LoadPhrases();
    Toggle();
}

void PhrasesPanel::PhraseClick(int n) {
    HideAndFlag();
    // The phrase is read from the configuration again, not from the label.
    m_chat.SendChat(First50(m_config.line(layout::phraseLine(n))));
}

void PhrasesPanel::PopFRPopup(int n) {
    // A right-click from the keyboard comes without the pointer entering first.
    if (m_pickArmed)
        SelectPhrase(layout::phraseLine(n));
    // Picking stays disarmed until Done, Enter, the editor's close or resetPick, so passing over
    // other rows no longer replaces the line being edited.
    m_pickArmed = false;
    m_editor->show();
    m_editor->raise();
}

void PhrasesPanel::storeEdit(const QString& text) {
    m_editor->hide();
    // Only a phrase line: an editor that never picked one must not overwrite a login.
    if (m_editLine >= layout::kPhrasesFirst && m_editLine <= layout::kPhrasesLast)
        m_config.setLine(m_editLine, text);
    // The labels are reloaded before saving, so they show the new text even when the save fails.
    LoadPhrases();
    const Status saved = m_store.SaveConfiguration();
    m_pickArmed = true;
    // A failed save is reported only when a callback was given; the edit stays in the
    // configuration list either way.
    if (!saved.ok() && m_reportFailure)
        m_reportFailure(saved);
}

bool PhrasesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            storeEdit(m_edit->text());
            // Returning true consumes the key, so the line edit never sees this Return.
            return true;
        }
    }
    return FloatingPanel::eventFilter(watched, event);
}

} // namespace orvix
