#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "an adapter belongs to the composition layer: a feature uses the port it implements"
#endif

#include <QString>

#include <memory>

class QWidget;

namespace orvix {

// Script dialogs of one page (alert, confirm, prompt) as current browsers show them: from the
// second dialog of the same document on, the box offers to silence the page, and a silenced
// page's dialogs return at once. A page that nobody sees never shows one.
class PageDialogs {
public:
    static constexpr const char* kSilenceCaption = "Не показывать больше диалоги этой страницы";

    // `parent` is the window the boxes belong to; nullptr for a page nobody sees.
    explicit PageDialogs(QWidget* parent) : m_parent(parent) {}
    ~PageDialogs() { *m_alive = false; }
    PageDialogs(const PageDialogs&) = delete;
    PageDialogs& operator=(const PageDialogs&) = delete;

    // A new document: its dialogs count from one again.
    void documentChanged() {
        m_shown = 0;
        m_silenced = false;
    }

    void alert(const QString& text);
    bool confirm(const QString& text);
    // false for null (cancelled, silenced, hidden).
    bool prompt(const QString& text, const QString& defaultValue, QString* result);

private:
    enum class Kind { Alert, Confirm, Prompt };
    bool show(Kind kind, const QString& text, const QString& defaultValue, QString* result);

    QWidget* m_parent;
    int m_shown = 0;
    bool m_silenced = false;
    // A box runs its own event loop, in which the page may go.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace orvix
