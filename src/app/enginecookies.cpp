/*
 * Copies the web engine's cookies into a network cookie jar, forwarding each addition and removal.
 * loadAllCookies then replays the existing cookies through cookieAdded, so the two connections
 * must be made before that call.
 */
#include "app/enginecookies.h"

#include <QNetworkCookieJar>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace orvix {

void MirrorEngineCookies(QWebEngineProfile& profile, QNetworkCookieJar& jar, QObject* context) {
    QWebEngineCookieStore* store = profile.cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, context,
                     [&jar](const QNetworkCookie& c) { jar.insertCookie(c); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, context,
                     [&jar](const QNetworkCookie& c) { jar.deleteCookie(c); });
    store->loadAllCookies();
}

} // namespace orvix
