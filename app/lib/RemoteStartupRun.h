#pragma once
// The remote configuration's start-up, run to its end before the first scene loads: real time
// passes between frames, so the fetch's timeout (not a frame count) bounds the wait.
#include "engine/core/Runtime.h"
#include "game/Links.h"

namespace app {

void RunRemoteStartup(engine::Runtime& rt, game::IRemoteStartup& startup);

}  // namespace app
