#pragma once
// The 3D arrow that hovers over the place to go. The component sits on the arrow's root, whose
// world position the guide puts `height` over the spot (ShowAt does both); the bobbing and the
// slow turn move only `visual`, the child that carries the meshes, so they never fight whoever
// places the root. Runs on scaled time: a paused game holds the arrow still. Near the camera
// it shrinks with the distance, so it never looks bigger than it does from `fullSizeDistance`,
// and closer than `hideDistance` it is not drawn at all: walking onto the spot never fills
// the view with yellow.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

namespace game {

class ArrowMarker : public engine::Component {
 public:
  engine::Transform* visual = nullptr;  // scene: a child of this object
  float height = 0.6f;                  // metres from the spot to the arrow's tip
  float bobAmplitude = 0.06f;           // metres up and down
  float bobSpeed = 3.f;                 // radians of the bob per second
  float spinSpeed = 90.f;               // degrees per second about the vertical
  float fullSizeDistance = 2.5f;        // metres from the camera: nearer, it shrinks
  float hideDistance = 0.6f;            // metres from the camera: nearer, it is hidden
  engine::Transform* cam = nullptr;     // the eye it is kept small for; the main camera if unset

  void ShowAt(glm::vec3 spot);
  void Hide() { gameObject()->SetActive(false); }

  void Update() override;

 private:
  float phase_ = 0.f;
  float angle_ = 0.f;
};

}  // namespace game
