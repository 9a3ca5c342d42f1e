/*
 * Drives a sine phase by walking speed and returns only the change of offset, so the caller must
 * add each result to the camera's position.
 */
#include "game/player/HeadBob.h"

#include <cmath>
#include <numbers>

namespace game {

glm::vec3 HeadBob::UpdateBobValue(float speed, glm::vec3 range, float dt) {
  constexpr float kPi = std::numbers::pi_v<float>;
  glm::vec3 before = offset_;
  OnStep = false;
  if (speed > 0) {
    float previousStep = std::floor(phase_ / kPi);
    // At 5 m/s and 0.9 steps per metre this makes 4.5 steps a second.
    phase_ += speed * stepsPerMetre * kPi * dt;
    OnStep = std::floor(phase_ / kPi) != previousStep;
    // Sideways once per two steps, down at every footfall.
    offset_ = {std::sin(phase_) * range.x, -std::abs(std::sin(phase_)) * range.y, 0.f};
    BackToOriginalPosition = false;
  } else {
    offset_ *= std::max(0.f, 1.f - 10.f * dt);
    if (glm::dot(offset_, offset_) < 1e-8f) {
      offset_ = glm::vec3(0.f);
      phase_ = 0;
      BackToOriginalPosition = true;
    }
  }
  return offset_ - before;
}

}  // namespace game
