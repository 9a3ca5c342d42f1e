#pragma once
// The volumes along the way down: inside the narrow tunnel the player crouches and the jetpack
// button hides (it comes back only when the player leaves on the trigger's local -x side); the
// cell trigger hides the tutorial's movement pointers while the player is inside.
#include "engine/core/Component.h"
#include "game/player/MovementController.h"

namespace game {

class TriggerTunnel : public engine::Component {
 public:
  MovementController* move = nullptr;  // scene
  void OnTriggerEnter(engine::GameObject& other) override;
  void OnTriggerExit(engine::GameObject& other) override;
};

class TriggerShovel : public engine::Component {
 public:
  bool isCheck = false;
  void OnTriggerEnter(engine::GameObject& other) override;
  void OnTriggerExit(engine::GameObject& other) override;
};

}  // namespace game
