/*
 * Shows the diagnostic log's lines in a read-only, unwrapped text box and appends only the lines
 * beyond m_shown. A timer calls Refresh every kRefreshMs while the window is visible. showEvent
 * catches up before starting the timer, and hideEvent stops it. The log is held by reference, so
 * it must outlive the window.
 */
#include "desktop/errorlogwindow.h"

#include "core/diagnosticlog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvix {

using namespace Qt::StringLiterals;

ErrorLogWindow::ErrorLogWindow(const DiagnosticLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window), m_log(log), m_text(new QPlainTextEdit(this)) {
    setObjectName(u"ErrorLogWindow"_s);
    setWindowTitle(u"Журнал ошибок"_s);
    setAccessibleName(u"Журнал ошибок"_s);
    resize(480, 260);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text->setObjectName(u"ErrorLogText"_s);
    m_text->setAccessibleName(u"Журнал ошибок"_s);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_text);
    // The log is a plain list without signals: while the window is open it looks for new lines.
    m_poll.setInterval(kRefreshMs);
    connect(&m_poll, &QTimer::timeout, this, &ErrorLogWindow::Refresh);
}

void ErrorLogWindow::Refresh() {
    const QStringList& lines = m_log.lines();
    // When there are no new lines, the text and scroll position are left alone.
    if (lines.size() <= m_shown)
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    // The view follows new lines only if the reader was already at the bottom. A reader who
    // scrolled up to read stays where they are.
    const bool atEnd = bar->value() == bar->maximum();
    for (qsizetype i = m_shown; i < lines.size(); ++i)
        m_text->appendPlainText(lines.at(i));
    m_shown = int(lines.size());
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ErrorLogWindow::showEvent(QShowEvent* event) {
    Refresh();
    m_poll.start();
    QWidget::showEvent(event);
}

void ErrorLogWindow::hideEvent(QHideEvent* event) {
    m_poll.stop();
    QWidget::hideEvent(event);
}

} // namespace orvix
