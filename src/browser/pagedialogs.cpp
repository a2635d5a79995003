/*
 * Shows a page's script alerts, confirms and prompts as modal boxes over the page's window. All
 * three go through show, which counts the boxes shown. From the second box on, show offers a check
 * box that silences the rest.
 */
#include "browser/pagedialogs.h"

#include "widgets/style.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvix {

using namespace Qt::StringLiterals;

void PageDialogs::alert(const QString& text) {
    show(Kind::Alert, text, QString(), nullptr);
}

bool PageDialogs::confirm(const QString& text) {
    return show(Kind::Confirm, text, QString(), nullptr);
}

bool PageDialogs::prompt(const QString& text, const QString& defaultValue, QString* result) {
    return show(Kind::Prompt, text, defaultValue, result);
}

bool PageDialogs::show(Kind kind, const QString& text, const QString& defaultValue,
                       QString* result) {
    // Without a parent, or once silenced, every dialog counts as dismissed. A confirm then reads
    // as cancelled, and a prompt leaves result untouched.
    if (!m_parent || m_silenced)
        return false;
    ++m_shown;
    // The page's window may go while the box is open (the program closes): the box goes with it.
    QPointer<QDialog> box = new QDialog(m_parent->window());
    box->setObjectName(u"ScriptDialog"_s);
    box->setWindowTitle(style::kWindowTitle.toString());
    // The box must outlive exec so its edit and check box can still be read afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(box);
    auto* label = new QLabel(text, box);
    label->setObjectName(u"ScriptDialogText"_s);
    label->setWordWrap(true);
    // Page text is shown as plain text, never as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    QLineEdit* edit = nullptr;
    if (kind == Kind::Prompt) {
        edit = new QLineEdit(defaultValue, box);
        edit->setObjectName(u"ScriptDialogInput"_s);
        edit->setAccessibleName(text);
        layout->addWidget(edit);
    }
    QCheckBox* silence = nullptr;
    if (m_shown >= 2) {
        silence = new QCheckBox(QString::fromUtf8(kSilenceCaption), box);
        silence->setObjectName(u"SilenceDialogs"_s);
        layout->addWidget(silence);
    }
    auto* buttons =
        new QDialogButtonBox(kind == Kind::Alert ? QDialogButtonBox::Ok
                                                 : QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                             box);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"ScriptDialogOk"_s);
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
        cancel->setObjectName(u"ScriptDialogCancel"_s);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);

    const std::shared_ptr<bool> alive = m_alive;
    // exec runs a nested event loop, during which the window or this object may be destroyed. The
    // QPointer and the separately held m_alive flag tell this afterwards, and a false flag returns
    // without touching members.
    const bool accepted = box->exec() == QDialog::Accepted;
    if (!box || !*alive) {
        delete box;
        return false;
    }
    if (silence && silence->isChecked())
        m_silenced = true;
    if (accepted && edit && result)
        *result = edit->text();
    delete box;
    return accepted;
}

} // namespace orvix
