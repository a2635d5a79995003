#pragma once

#include "hosts.h"
#include "request.h"

namespace httplib {
struct Response;
}

namespace world {

// Pages and servers that behave as badly as anybody's site may, for the client's robustness
// tests. Every address whose path starts with "/hostile/" (on any host), and the game's
// information page of the logins "hostile-drip" and "hostile-huge". Answers are generated
// while they are sent, never stored.
//
// Returns false when the request is none of these, leaving `out` untouched.
bool serveHostileNet(const HostTable& hosts, const WorldRequest& req, httplib::Response& out);

} // namespace world
