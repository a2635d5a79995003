/*
 * Installs a filter object, owned by the panel, that acts on every Show event of the panel. Each
 * time, it gives the field the keyboard focus and either selects all of its text or moves the
 * cursor to the end without selecting. The field is held by QPointer, so a deleted field is
 * skipped.
 */
#include "desktop/typingfocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace orvix {

namespace {

class FocusOnShow final : public QObject {
public:
    FocusOnShow(QWidget* panel, QLineEdit* field, bool selectAll)
        : QObject(panel), m_field(field), m_selectAll(selectAll) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_field) {
            m_field->setFocus(Qt::OtherFocusReason);
            if (m_selectAll)
                m_field->selectAll();
            else
                m_field->end(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QLineEdit> m_field;
    bool m_selectAll;
};

} // namespace

void FocusWhenShown(QWidget* panel, QLineEdit* field, bool selectAll) {
    panel->installEventFilter(new FocusOnShow(panel, field, selectAll));
}

} // namespace orvix
