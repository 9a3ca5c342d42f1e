#pragma once
// The highlight of a drink prop or of the soda button, switched by the controls that point the
// player at it (the drink tutorial). Drinking itself is FlowManager::UseSoda.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Drink : public engine::Component {
 public:
  engine::GameObject* highLight = nullptr;  // scene

  void High() {
    if (highLight && !highLight->activeSelf()) highLight->SetActive(true);
  }
  void UnHigh() {
    if (highLight && highLight->activeSelf()) highLight->SetActive(false);
  }
};

}  // namespace game
