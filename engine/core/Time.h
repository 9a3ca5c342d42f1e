#pragma once
// Frame time as the game sees it. Scaled time stops when `timeScale` is 0 (a paused game);
// unscaled time always runs, for menus and anything that must move while the game stands still.
#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0;          // this frame, scaled
  float unscaledDeltaTime = 0;  // this frame, real
  float timeScale = 1;
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  float fixedDeltaTime = 1.0f / 50.0f;  // physics step
  uint64_t frameCount = 0;
};

}  // namespace engine
