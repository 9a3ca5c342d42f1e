#pragma once
// The way into the game as the player bot meets it: the splash and the loading screen pass by
// themselves; a screen that waits for a person (the mode screen, the main menu) gets its Play
// button tapped, the way a finger would.
#include "app/lib/BotHands.h"
#include "engine/core/Runtime.h"

namespace app {

// True while the game itself is not there yet: the rest of the bot waits.
bool PassBootScreens(engine::Runtime& rt, BotHands& hands);

}  // namespace app
