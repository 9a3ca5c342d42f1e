#pragma once
// A meal: the tray slid into the cell in the morning, or the one on the canteen's counter at
// lunch. Holding on it eats it: half the maximum energy comes back and the tray is gone until
// the flow serves the next one.
#include "game/Links.h"
#include "game/prison/Interactable.h"

namespace game {

class FoodGive : public Interactable {
 public:
  engine::Link<ISoundFx> sound{this, "sound"};
  FoodGive() {
    isHold = true;
    useLabel = "eat";
    timeHold = 1;
  }
  void Interact() override;
};

}  // namespace game
