/*
 * Each navigation is appended to requests. location follows only whole-page loads and history
 * jumps, and back, forward and stop succeed or fail by the flags a test set.
 */
#include "fakebrowser.h"

namespace orvix {

void FakeBrowser::Navigate(const QString& address) {
    requests.append({Request::Kind::Navigate, address, {}, 0, {}});
    // A frame navigation leaves location alone; only this overload, a post with no frame, and a
    // valid history jump move it.
    location = address;
}

void FakeBrowser::Navigate(const QString& address, int flags, const QString& frame) {
    requests.append({Request::Kind::NavigateInFrame, address, frame, flags, {}});
}

void FakeBrowser::Navigate2(const QString& address, const QString& frame,
                            const QByteArray& postData) {
    requests.append({Request::Kind::Post, address, frame, 0, postData});
    if (frame.isEmpty())
        location = address;
}

Status FakeBrowser::GoBack() {
    // Changes nothing; only canGoBack decides the result.
    return canGoBack ? Status::success() : Status::failure(QStringLiteral("no page to go back to"));
}

Status FakeBrowser::GoForward() {
    return canGoForward ? Status::success()
                        : Status::failure(QStringLiteral("no page to go forward to"));
}

Status FakeBrowser::GoToHistoryEntry(int index) {
    // With three addresses, indexes 0 to 2 are taken; 3 or -1 fails and leaves current and
    // location unchanged.
    if (index < 0 || index >= history.addresses.size())
        return Status::failure(QStringLiteral("no such page in the history"));
    history.current = index;
    location = history.addresses.at(index);
    return Status::success();
}

Status FakeBrowser::Stop() {
    return loading ? Status::success() : Status::failure(QStringLiteral("nothing is loading"));
}

} // namespace orvix
