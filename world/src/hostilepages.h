#pragma once

#include "request.h"

namespace world {

// Pages made to wear out a client that reads pages back, generated on each request and never
// stored. Served on every host under "/hostile/", so any of the client's browsers can be sent
// there:
//   /hostile/nested?depth=D&strays=N[&backpack=1]
//       D elements nested in each other (built by the page's script, as the engine's parser
//       stops nesting at 512) and, at the bottom, N end tags that close nothing in the
//       engine's serialisation of the page (four characters each: N = 1000000 is a 4 MB
//       page). With backpack=1 it is also a backpack page with one item, "Щит бездны".
//   /hostile/big?mb=M[&kind=character|backpack]
//       a page of M megabytes: a character information page of "Громила", or a backpack
//       page with one item, or a plain one.
// Returns false for any other request.
bool serveHostilePage(const WorldRequest& req, WorldResponse& res);

} // namespace world
