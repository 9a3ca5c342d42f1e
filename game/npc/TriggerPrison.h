#pragma once
// The volume around a trading prisoner's spot: the player walking in calls him over to trade,
// walking out sends him back. An inactive prisoner is left alone.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Prisoner;

class TriggerPrison : public engine::Component {
 public:
  Prisoner* prison = nullptr;  // scene
  void OnTriggerEnter(engine::GameObject& other) override;
  void OnTriggerExit(engine::GameObject& other) override;
};

}  // namespace game
