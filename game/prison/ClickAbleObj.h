#pragma once
// A thing in the world that acts when it is pressed: a finger (or the mouse button) coming down
// on its collider, or a child's, runs `act` once, when the press is not on a HUD control and the
// main camera is at most `dis` from the object. Only the moment of pressing counts; holding or
// dragging afterwards does nothing more. The ray goes through the press point against `mask`,
// trigger volumes included (pickups are triggers).
//
// `act` is the scene's binding; without one a press does nothing. Main thread only.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <functional>

namespace game {

class ClickAbleObj : public engine::Component {
 public:
  std::function<void()> act;  // scene
  float dis = 5;              // largest camera distance, metres
  engine::physics::LayerMask mask = engine::physics::kAllLayers;

  void Update() override;

 private:
  bool Pressed(glm::vec2 screenPoint) const;
};

}  // namespace game
