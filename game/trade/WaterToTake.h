#pragma once
// The bundle of takings the guard holds out after a sale: holding the interaction on it for a
// second claims it. The claim itself (the guard handing the takings to the player) belongs to
// the flow and is reached through `claim`; a null hook leaves only the sound and the lesson.
#include "game/Links.h"
#include "game/prison/Interactable.h"

#include <functional>

namespace game {

class WaterToTake : public Interactable {
 public:
  engine::Link<ISoundFx> sound{this, "sound"}; 
  std::function<void()> claim;  // the flow's ClaimGuardGiving

  WaterToTake() {
    isHold = true;
    useLabel = "take the money";
    timeHold = 1;
  }
  void Interact() override;
};

}  // namespace game
