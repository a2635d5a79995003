#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "an adapter belongs to the composition layer: a feature uses the port it implements"
#endif

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace orvix {

class Browser;

// The windows one browser's pages open. A window the program redirects is a throw-away page
// that hands its first address on and is destroyed; a window let through is a visible window
// the player closes. Pages nobody sees never outlive the page that opened them, and no page
// has more than kMaxWindows of its own at once.
class PageWindows final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 20;
    using LogLine = std::function<void(const QString&)>;

    PageWindows(QWebEngineProfile* profile, LogLine log, QObject* parent);

    // nullptr when the page has its fill of windows.
    QWebEnginePage* redirectTo(Browser* target);
    QWebEnginePage* letThrough();

    // The opening page went on to another document.
    void openerNavigated();

    // Windows alive now, hidden and shown.
    int count() const;

private:
    bool admit();

    QWebEngineProfile* m_profile;
    LogLine m_log;
    QList<QPointer<QWebEnginePage>> m_hidden;
    QList<QPointer<QWebEngineView>> m_shown;
    bool m_refusalLogged = false;
};

} // namespace orvix
