#pragma once

#include "request.h"

namespace world {

// Answers that come late on purpose, so tests can make a race happen every
// time: "/__world/delay?match=TEXT&ms=N" holds each request whose host, path
// and query contain TEXT for N ms before it is answered; "hold=1" instead of
// "ms" holds it until "/__world/release" (every rule; "?match=TEXT" only
// that rule's requests; at most a minute); "times=K" limits the rule to the
// next K matching requests. "/__world/delay?clear=1" drops
// every rule and lets held requests go. "/__world/held" tells how many
// requests are being held right now. Every host also serves
// "/__race/postwindow.html", a page whose form posts into a new window.
//
// Returns true when the request was one of those knobs (then `res` is its
// answer); otherwise holds the request as the rules say and returns false.
// Call it outside the world's lock.
bool serveDelays(const WorldRequest& req, WorldResponse& res);

} // namespace world
