/*
 * Places the marker over a spot and, on each update, sets the child's bob, turn and size from two
 * running angles and the distance to the eye.
 */
#include "game/missions/ArrowMarker.h"

#include "engine/render/Camera.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace game {

void ArrowMarker::ShowAt(glm::vec3 spot) {
  transform()->SetPosition(spot + glm::vec3(0.f, height, 0.f));
  gameObject()->SetActive(true);
}

void ArrowMarker::Update() {
  if (!visual) return;
  const float dt = time().deltaTime;
  // Wrapped, so hours of play keep the float precise.
  phase_ = std::fmod(phase_ + dt * bobSpeed, glm::two_pi<float>());
  angle_ = std::fmod(angle_ + dt * spinSpeed, 360.f);
  visual->SetLocalPosition(glm::vec3(0.f, bobAmplitude * (0.5f + 0.5f * std::sin(phase_)), 0.f));
  visual->SetLocalEulerAngles(glm::vec3(0.f, angle_, 0.f));
  engine::Transform* eye = cam;
  if (!eye && engine::render::Camera::main) eye = engine::render::Camera::main->transform();
  float scale = 1.f;
  if (eye && fullSizeDistance > 0) {
    float d = glm::distance(eye->position(), visual->position());
    // With the default distances, 1.25 m gives half size and 0.5 m gives 0.
    scale = d < hideDistance ? 0.f : std::min(1.f, d / fullSizeDistance);
  }
  visual->SetLocalScale(glm::vec3(scale));
  // Only the child is switched off; the root keeps updating and can show it again.
  visual->gameObject()->SetActive(scale > 0.f);
}

}  // namespace game
