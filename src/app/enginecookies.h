#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "app/ is the composition layer: a feature takes what it needs in its constructor"
#endif

class QNetworkCookieJar;
class QObject;
class QWebEngineProfile;

namespace orvix {

// The browsers hold the login session: their cookies go into the jar as they change, for as long
// as `context` lives.
void MirrorEngineCookies(QWebEngineProfile& profile, QNetworkCookieJar& jar, QObject* context);

} // namespace orvix
