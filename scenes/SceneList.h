#pragma once
// Every scene of the game, registered with a runtime in build-index order. The program and the
// tests register the same list, so a test can load each scene the game has.
#include "engine/core/Runtime.h"

namespace scenes {

void RegisterScenes(engine::Runtime& rt);

}  // namespace scenes
