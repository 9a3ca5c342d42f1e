#include "game/missions/ArrowMarker.h"

#include <glm/gtc/constants.hpp>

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
  visual->localPosition = glm::vec3(0.f, bobAmplitude * (0.5f + 0.5f * std::sin(phase_)), 0.f);
  visual->SetLocalEulerAngles(glm::vec3(0.f, angle_, 0.f));
}

}  // namespace game
