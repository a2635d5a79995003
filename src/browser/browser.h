#pragma once

#include "core/domtree.h"
#include "core/status.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvix {

// Every browser operation and event the program uses, so features can run on the real engine or
// on a recording fake.
class Browser : public QObject {
    Q_OBJECT
public:
    enum NavigateFlag { NoReadFromCache = 4, NoWriteToCache = 8 };

    using DocumentCallback = std::function<void(DocumentSnapshot)>;
    // Returns the browser that receives a page opening in a new window, or nullptr to let the
    // engine open a window of its own.
    using NewWindowHandler = std::function<Browser*()>;

    using QObject::QObject;

    // A plain GET of an absolute address.
    virtual void Navigate(const QString& address) = 0;
    // Loads a relative address into a named frame of the page, resolved against that frame's own
    // page (with no frame, an absolute address into the whole browser); with NoReadFromCache in
    // `flags` the answer comes from the server, never from the cache.
    virtual void Navigate(const QString& address, int flags, const QString& frame) = 0;
    // Posts the body's exact bytes to an absolute address, into a named frame or, with no frame,
    // the whole browser.
    virtual void Navigate2(const QString& address, const QString& frame,
                           const QByteArray& postData) = 0;

    virtual Status GoBack() = 0;
    virtual Status GoForward() = 0;
    virtual Status Stop() = 0;

    // The session history: its addresses, oldest first, and the current entry (-1: none).
    struct History {
        QStringList addresses;
        int current = -1;
    };
    virtual History SessionHistory() const = 0;
    // Goes to an entry of the session history; fails when there is no such entry.
    virtual Status GoToHistoryEntry(int index) = 0;

    // The top-level page's address.
    virtual QString LocationURL() const = 0;
    // The current document, empty when there is none or when its text would be longer than
    // kMaxPageTextChars; delivered once the engine has handed it over, still to be read.
    virtual void Document(DocumentCallback done) = 0;
    // Runs `then` once every frame load and post handed over so far has been answered (or after
    // a time-out), for work that must see their effect at the server.
    virtual void WhenFrameLoadsDone(std::function<void()> then) = 0;

    void setNewWindowHandler(NewWindowHandler handler) { m_newWindow = std::move(handler); }

    // The compatibility level of the page text form that this browser's captures produce.
    virtual QString EngineVersion() const = 0;

signals:
    void BeforeNavigate2(const QString& address);
    void NavigateComplete2(const QString& address);
    void DocumentComplete(const QString& address);
    void DownloadComplete();
    // Something went wrong inside the browser that the diagnostic log should show.
    void LogMessage(const QString& message);
    // The game's own login form was submitted in this browser, with this login name.
    void LoginFormSubmitted(const QString& login);

protected:
    Browser* newWindowTarget() const { return m_newWindow ? m_newWindow() : nullptr; }

private:
    NewWindowHandler m_newWindow;
};

} // namespace orvix
