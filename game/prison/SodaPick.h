#pragma once
// A soda can lying in the block (dropped by the vending machine or placed in the scene). Holding
// on it picks it up: the can is gone and `onPick` (the scene wires FlowManager::PickSoda) counts
// one more soda. Cans on the floor are not saved; only the count is.
#include "game/Links.h"
#include "game/prison/Interactable.h"

#include <functional>

namespace game {

class SodaPick : public Interactable {
 public:
  engine::Link<ISoundFx> sound{this, "sound"};
  std::function<void()> onPick;  // scene

  SodaPick() {
    isHold = true;
    useLabel = "take the soda";
    timeHold = 1;
  }
  void Interact() override;
};

}  // namespace game
