#pragma once

#include <QTimer>
#include <QWidget>

class QPlainTextEdit;

namespace orvix {

class DiagnosticLog;

// "Журнал ошибок": the lines of this run's diagnostic log, newest last, read-only, catching up
// with new lines while it is open.
class ErrorLogWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;

    explicit ErrorLogWindow(const DiagnosticLog& log, QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return m_text; }
    // Adds the lines that arrived since the last call.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const DiagnosticLog& m_log;
    QPlainTextEdit* m_text;
    QTimer m_poll;
    int m_shown = 0; // lines of the log already in m_text
};

} // namespace orvix
