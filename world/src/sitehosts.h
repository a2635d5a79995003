#pragma once

#include "gamehost.h"

namespace world {

// The hosts outside the game. They know no sessions and answer GET only.
WorldResponse serveMakersHost(GameContext& ctx, const WorldRequest& req);
WorldResponse serveForumHost(GameContext& ctx, const WorldRequest& req);
WorldResponse serveShHost(GameContext& ctx, const WorldRequest& req);
WorldResponse serveVelnarHost(GameContext& ctx, const WorldRequest& req);

} // namespace world
