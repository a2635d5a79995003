#include "widgets/floatingpanel.h"

#include "widgets/style.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Qt names a box without an accessible name after its parent box's caption when it lies inside
// another box, so screen readers would hear the outer caption. Its own caption, read whenever it
// is asked for, is what it shows.
class AccessibleGroupBox final : public QAccessibleWidget {
public:
    explicit AccessibleGroupBox(QGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // A mnemonic mark is no part of the caption; "&&" shows one "&".
            const QString title = static_cast<const QGroupBox*>(widget())->title();
            QString name;
            for (qsizetype i = 0; i < title.size(); ++i)
                if (title[i] != u'&' || (++i < title.size()))
                    name += title[i];
            return name;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* groupBoxInterface(const QString& className, QObject* object) {
    if (className == u"QGroupBox"_s)
        if (auto* box = qobject_cast<QGroupBox*>(object))
            return new AccessibleGroupBox(box);
    return nullptr;
}

void installGroupBoxNames() {
    static const bool installed = [] {
        QAccessible::installFactory(groupBoxInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return u"<p style=\"white-space:pre\">"_s + text.toHtmlEscaped() + u"</p>"_s;
}

BorderedFrame::BorderedFrame(const QColor& border, QWidget* parent)
    : QFrame(parent), m_border(border) {
    // Room for the border; the frame itself draws none.
    setContentsMargins(1, 1, 1, 1);
}

void BorderedFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_border);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

FloatingPanel::FloatingPanel(const QString& name, const QRect& geometry, QWidget* parent,
                             bool draggable)
    : BorderedFrame(style::kDesktop, parent), m_draggable(draggable) {
    // Panels hold the program's group boxes; before any of them is asked for its name.
    installGroupBoxNames();
    setObjectName(name);
    setGeometry(geometry);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, style::kFace);
    p.setColor(QPalette::WindowText, style::kBarText);
    setPalette(p);
    hide();
}

void FloatingPanel::Toggle() {
    m_hiddenFlag = !m_hiddenFlag;
    setVisible(!m_hiddenFlag);
    if (!m_hiddenFlag)
        raise();
}

void FloatingPanel::HideAndFlag() {
    m_hiddenFlag = true;
    hide();
}

void FloatingPanel::mousePressEvent(QMouseEvent* event) {
    // Presses that a group box or a label leaves unhandled arrive here too; only the free
    // background drags.
    if (!m_draggable || childAt(event->position().toPoint()))
        return QFrame::mousePressEvent(event);
    m_dragging = true;
    m_grab = event->position().toPoint();
    raise();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !parentWidget())
        return QFrame::mouseMoveEvent(event);
    QPoint to = mapToParent(event->position().toPoint()) - m_grab;
    const QRect room = parentWidget()->rect();
    to.setX(qBound(room.left(), to.x(), qMax(room.left(), room.right() - width() + 1)));
    to.setY(qBound(room.top(), to.y(), qMax(room.top(), room.bottom() - height() + 1)));
    move(to);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

ClickLabel::ClickLabel(const QString& name, const QString& caption, QWidget* parent, bool clickable)
    : QLabel(caption, parent), m_clickable(clickable) {
    setObjectName(name);
    // Captions can come from game pages; they are never markup.
    setTextFormat(Qt::PlainText);
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
        setTextColor(style::kDesktop);
    }
}

void ClickLabel::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void ClickLabel::enterEvent(QEnterEvent* event) {
    if (m_clickable)
        setTextColor(style::kNavy);
    QLabel::enterEvent(event);
}

void ClickLabel::leaveEvent(QEvent* event) {
    if (m_clickable)
        setTextColor(style::kDesktop);
    QLabel::leaveEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickable && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace orvix
