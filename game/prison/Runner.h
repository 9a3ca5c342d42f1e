#pragma once
// The treadmill. Holding on it for a second starts the run when the player has the 10 energy a
// run costs; without it the refill offer shows and nothing starts. The run itself is the flow
// director's mode: `onRunning` (wired by the scene to FlowManager::OnRunning) enters it, since
// this layer sits below the flow.
#include "game/prison/Interactable.h"

#include <functional>

namespace game {

class Runner : public Interactable {
 public:
  static constexpr float kEnergyCost = 10;
  std::function<void()> onRunning;  // scene

  Runner() {
    isHold = true;
    useLabel = "run on the treadmill";
    timeHold = 1;
  }
  void Interact() override;
};

}  // namespace game
