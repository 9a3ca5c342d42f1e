#pragma once
// Things lying in the world that the player picks up through the interaction ray: the shovel
// (which becomes the digging tool) and the pencil prop.
#include "game/Links.h"
#include "game/prison/Interactable.h"

#include <functional>

namespace game {

class ShovelPickup : public Interactable {
 public:
  engine::Link<ISoundFx> sound{this, "sound"};
  std::function<void()> collectShovel;  // the digger takes the shovel into the hand
  ShovelPickup() {
    useLabel = "take the shovel";
    isHold = true;
    timeHold = 1;
  }
  void Interact() override;
};

class PencilPickup : public Interactable {
 public:
  engine::Link<ISoundFx> sound{this, "sound"};
  PencilPickup() {
    useLabel = "take the pen";
    isHold = true;
    timeHold = 1;
  }
  void Interact() override;
};

}  // namespace game
