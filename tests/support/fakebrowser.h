/*
 * A Browser whose calls only record or report what a test assigned: requests grows with each
 * navigation, and the getters return location, history, document and engineVersion as set.
 */
#pragma once

#include "browser/browser.h"

#include <QList>

namespace orvix {

// Records every request handed to it, in order; tests drive its events by hand.
class FakeBrowser final : public Browser {
    Q_OBJECT
public:
    // Parts a kind does not use stay empty or zero, and the defaulted == lets a test compare a
    // whole expected list.
    struct Request {
        enum class Kind { Navigate, NavigateInFrame, Post };
        Kind kind;
        QString address;
        QString frame;
        int flags = 0;
        QByteArray body;
        bool operator==(const Request&) const = default;
    };

    using Browser::Browser;

    void Navigate(const QString& address) override;
    void Navigate(const QString& address, int flags, const QString& frame) override;
    void Navigate2(const QString& address, const QString& frame,
                   const QByteArray& postData) override;
    Status GoBack() override;
    Status GoForward() override;
    Status Stop() override;
    History SessionHistory() const override { return history; }
    Status GoToHistoryEntry(int index) override;
    QString LocationURL() const override { return location; }
    // Both call back at once, on the caller's stack, so no event loop is needed. document may be
    // null.
    void Document(DocumentCallback done) override { done(document); }
    void WhenFrameLoadsDone(std::function<void()> then) override { then(); }
    QString EngineVersion() const override { return engineVersion; }

    QList<Request> requests;
    QString location;
    History history;
    std::shared_ptr<const DomTree> document;
    QString engineVersion = QStringLiteral("6.0");
    // All false by default, so GoBack, GoForward and Stop fail until a test sets them.
    bool canGoBack = false, canGoForward = false, loading = false;
};

} // namespace orvix
