#pragma once
// A head-bob generator: turns a walking speed into a small camera offset per frame, on a sine
// cycle whose half periods are the steps. When the speed drops to 0 the offset eases back to rest.
#include <glm/glm.hpp>

namespace game {

class HeadBob {
 public:
  glm::vec3 BobRange{0.05f, 0.08f, 0.f};
  float stepsPerMetre = 0.9f;  // step rate per m/s of speed
  bool OnStep = false;
  bool BackToOriginalPosition = true;

  void SetUp() {
    phase_ = 0;
    offset_ = glm::vec3(0.f);
    OnStep = false;
    BackToOriginalPosition = true;
  }

  // Advances one frame of `dt` seconds at `speed` and returns the change of offset this frame.
  glm::vec3 UpdateBobValue(float speed, glm::vec3 range, float dt);

 private:
  float phase_ = 0;  // radians; one step every pi
  glm::vec3 offset_{0.f};
};

}  // namespace game
