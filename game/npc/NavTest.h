#pragma once
// Sends the navigation agent on its own object to `destination` each time it is switched on: a
// scene piece that starts a walk by being enabled. A missing agent or destination is an error
// line at that moment, not a silent nothing.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class NavTest : public engine::Component {
 public:
  engine::Transform* destination = nullptr;  // scene
  void OnEnable() override;
};

}  // namespace game
