#include "browser/pagewindows.h"

#include "browser/browser.h"
#include "browser/pagedialogs.h"
#include "widgets/style.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Takes the first navigation of a page the engine wanted in a new window, refuses it, and
// loads that address where it belongs. It runs no scripts: an opener that writes one into it
// must not get a hidden worker out of it.
class RedirectPage final : public QWebEnginePage {
public:
    RedirectPage(QWebEngineProfile* profile, Browser* target, QObject* parent)
        : QWebEnginePage(profile, parent), m_target(target) {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // A blank first document is no address to hand over.
        if (!isMainFrame || !m_target || url.scheme() == u"about"_s)
            return false;
        const QPointer<Browser> target = m_target;
        m_target.clear();
        const QString address = QString::fromLatin1(url.toEncoded());
        QMetaObject::invokeMethod(
            target,
            [target, address] {
                if (target)
                    target->Navigate(address);
            },
            Qt::QueuedConnection);
        deleteLater();
        return false;
    }

    // Nobody sees this page: no box of it may stop the program.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }

private:
    QPointer<Browser> m_target;
};

// A window of its own: the player sees it, its boxes can be silenced, and it opens no more.
class PopupPage final : public QWebEnginePage {
public:
    PopupPage(QWebEngineProfile* profile, QWebEngineView* view)
        : QWebEnginePage(profile, view), m_dialogs(view) {
        connect(this, &QWebEnginePage::loadStarted, this, [this] { m_dialogs.documentChanged(); });
    }

protected:
    void javaScriptAlert(const QUrl&, const QString& text) override { m_dialogs.alert(text); }
    bool javaScriptConfirm(const QUrl&, const QString& text) override {
        return m_dialogs.confirm(text);
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString& value,
                          QString* result) override {
        return m_dialogs.prompt(text, value, result);
    }

private:
    PageDialogs m_dialogs;
};

} // namespace

PageWindows::PageWindows(QWebEngineProfile* profile, LogLine log, QObject* parent)
    : QObject(parent), m_profile(profile), m_log(std::move(log)) {}

int PageWindows::count() const {
    int n = 0;
    for (const auto& page : m_hidden)
        n += page ? 1 : 0;
    for (const auto& view : m_shown)
        n += view ? 1 : 0;
    return n;
}

bool PageWindows::admit() {
    m_hidden.removeAll(nullptr);
    m_shown.removeAll(nullptr);
    if (count() < kMaxWindows) {
        m_refusalLogged = false;
        return true;
    }
    if (!m_refusalLogged) {
        m_refusalLogged = true;
        if (m_log)
            m_log(
                u"Ошибка - страница открывает больше %1 окон, новые не открыты"_s.arg(kMaxWindows));
    }
    return false;
}

QWebEnginePage* PageWindows::redirectTo(Browser* target) {
    if (!admit())
        return nullptr;
    auto* page = new RedirectPage(m_profile, target, this);
    m_hidden << page;
    return page;
}

QWebEnginePage* PageWindows::letThrough() {
    if (!admit())
        return nullptr;
    // A window of its own, sharing the profile and so the login session.
    auto* view = new QWebEngineView();
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new PopupPage(m_profile, view);
    view->setPage(page);
    view->setWindowTitle(style::kWindowTitle.toString());
    // The page's own title says which window is which once it is in.
    connect(page, &QWebEnginePage::titleChanged, view, [view](const QString& title) {
        const QString program = style::kWindowTitle.toString();
        view->setWindowTitle(title.isEmpty() ? program : title + u" - "_s + program);
    });
    view->resize(800, 600);
    view->show();
    m_shown << view;
    return page;
}

void PageWindows::openerNavigated() {
    for (const auto& page : std::as_const(m_hidden))
        if (page)
            page->deleteLater();
    m_hidden.clear();
}

} // namespace orvix
