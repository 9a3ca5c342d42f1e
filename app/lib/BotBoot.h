#pragma once
// The way into the game as the player bot meets it: the splash and the loading screen pass by
// themselves; a screen that waits for a person (the mode screen, the main menu) gets its Play
// button tapped, the way a finger would. A game opened after those screens is opened at the end
// of a frame, before any of its pieces has started: the bot lets it run that first frame.
#include "app/lib/BotHands.h"
#include "engine/core/Runtime.h"

#include <cstdint>

namespace app {

class BootGate {
 public:
  // True while the game itself is not there yet: the rest of the bot waits.
  bool Waiting(engine::Runtime& rt, BotHands& hands);

 private:
  bool sawBoot_ = false;
  uint64_t loads_ = 0;
  uint64_t gameFrame_ = 0;  // the frame count when the game was first seen
};

}  // namespace app
