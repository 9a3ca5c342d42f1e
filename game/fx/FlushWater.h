#pragma once
// The flush as the player sees it: each time its object is enabled (the toilet hides and shows
// it on every flush), the water in the bowl swirls down and fills again, and the emitter beside
// it (if any) throws its splash (see ParticleEmitter::burstOnEnable). `water` is the bowl's
// water surface, kept by the scene; without it only the splash plays. Steps with scaled time.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

class FlushWater : public engine::Component {
 public:
  engine::Transform* water = nullptr;  // scene: the water surface in the bowl
  float drainSeconds = 1.f;    // the swirl down
  float refillSeconds = 1.6f;  // and the bowl filling again
  float drop = 0.05f;          // metres the surface sinks
  float shrink = 0.45f;        // share of its width the surface loses at the bottom
  float swirlSpeed = 540.f;    // degrees per second at the fastest

  void OnEnable() override;
  void Update() override;
  bool flushing() const { return elapsed_ >= 0.f; }

 private:
  float elapsed_ = -1.f;  // seconds into the flush; negative when still
  float swirl_ = 0.f;    // degrees turned this flush
  glm::vec3 restPos_{0.f}, restScale_{1.f};
  glm::quat restRot_{1.f, 0.f, 0.f, 0.f};
  bool haveRest_ = false;
};

}  // namespace game
