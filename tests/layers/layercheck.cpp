// Compiled as a file of the feature layer. With only what a feature may use it builds; the
// layer_violation_* variants add one forbidden header each and must not build, so a failure of
// theirs can only come from that header.
#include "browser/browser.h"
#include "core/configlist.h"
#include "friends/friendslist.h"
#include "net/httpclient.h"
#include "widgets/floatingpanel.h"

#if defined(ORVIX_INCLUDE_APP)
#include "app/form1.h"
#elif defined(ORVIX_INCLUDE_ADAPTER)
#include "browser/webenginebrowser.h"
#elif defined(ORVIX_INCLUDE_ENGINE)
#include <QWebEngineView>
#endif

namespace orvix {

// Something of every allowed header in use, so the control proves they all compile here.
[[maybe_unused]] bool layerCheck(Browser& browser, HttpClient& http, const ConfigList& config,
                                 const FriendsList& friends, const FloatingPanel& panel) {
    return browser.LocationURL().isEmpty() && http.objectName().isEmpty() &&
           config.lineCount() > 0 && friends.names().isEmpty() && panel.hiddenFlag();
}

} // namespace orvix
