/*
 * Runs the splash as one coroutine that polls once a frame, first against the clock and then
 * against the load. Both loops share `step`, which fills the bar and also decides when the scene
 * may activate.
 */
#include "game/boot/SplashScreenManager.h"

#include "engine/core/Log.h"
#include "game/boot/GameManager.h"

#include <algorithm>

namespace game {

void SplashScreenManager::Start() { StartRoutine(Splash()); }

void SplashScreenManager::Fill(float amount) {
  if (loadingBar) loadingBar->fillAmount = amount;
}

engine::Routine SplashScreenManager::Splash() {
  co_await engine::Until{[] { return GameManager::Instance != nullptr; }};
  std::string next = GameManager::Instance->GetNextScene();
  engine::log::Info("Loading Scene: {}", next);
  load_ = runtime().LoadSceneAsync(next);
  load_->allowSceneActivation = false;
  float elapsed = 0;
  // The floor keeps the division below valid for a zero or negative splashDuration.
  const float duration = std::max(splashDuration, 1e-3f);
  auto step = [&] {
    // With 7 s the clock rules up to 6.3 s: 3.5 s gives 0.45. After that a load at 0.45 gives
    // 0.95.
    if (elapsed <= 0.9f * duration) {
      Fill(0.9f * std::clamp(elapsed / duration, 0.f, 1.f));
    } else {
      Fill(0.9f + 0.1f * std::clamp(load_->progress / 0.9f, 0.f, 1.f));
      if (load_->progress >= 0.9f) load_->allowSceneActivation = true;
    }
  };
  while (elapsed < duration) {
    elapsed += runtime().time.deltaTime;
    step();
    co_await engine::NextFrame{};
  }
  // A slow load: the splash stays until the scene it opens takes its place.
  float waited = 0;
  // `elapsed` is past the duration here, so step takes its load branch and can still release a
  // late scene.
  while (!load_->isDone) {
    step();
    waited += runtime().time.unscaledDeltaTime;
    if (waited >= 10.f) {
      waited = 0;
      engine::log::Warn("splash: '{}' is still loading ({:.0f} %)", next, load_->progress * 100);
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace game
