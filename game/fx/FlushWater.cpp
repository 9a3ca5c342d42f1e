/*
 * Animates the bowl's water by offsetting it from a remembered rest pose. OnEnable records that
 * pose and starts the timer; Update turns the elapsed time into a depth that drives height, width
 * and spin, then restores the pose exactly.
 */
#include "game/fx/FlushWater.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

void FlushWater::OnEnable() {
  if (!water) return;
  // Recorded only once: a flush restarted halfway would otherwise take the sunken, turned pose as
  // its rest.
  if (!haveRest_) {
    restPos_ = water->localPosition();
    restScale_ = water->localScale();
    restRot_ = water->localRotation();
    haveRest_ = true;
  }
  elapsed_ = 0.f;
  swirl_ = 0.f;
}

void FlushWater::Update() {
  if (!water || elapsed_ < 0.f) return;
  float dt = time().deltaTime;
  elapsed_ += dt;
  const float total = drainSeconds + refillSeconds;
  // Returning here also allows either duration to be zero, since the division by it is then never
  // reached.
  if (elapsed_ >= total) {
    water->SetLocalPosition(restPos_);
    water->SetLocalScale(restScale_);
    water->SetLocalRotation(restRot_);
    elapsed_ = -1.f;
    return;
  }
  // 0 at rest .. 1 at the bottom of the drain: down fast (ease in), back slowly (ease out).
  float depth = elapsed_ < drainSeconds ? std::sin(elapsed_ / drainSeconds * 1.5707963f)
                                        : 1.f - std::sin((elapsed_ - drainSeconds) / refillSeconds * 1.5707963f);
  water->SetLocalPosition(restPos_ - glm::vec3(0, drop * depth, 0));
  // With shrink 0.45 the surface is 0.55 of its width at full depth.
  float width = 1.f - shrink * depth;
  water->SetLocalScale({restScale_.x * width, restScale_.y, restScale_.z * width});
  swirl_ += swirlSpeed * depth * dt;
  water->SetLocalRotation(restRot_ * glm::angleAxis(glm::radians(swirl_), glm::vec3(0, 1, 0)));
}

}  // namespace game
