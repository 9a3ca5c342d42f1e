#pragma once
// SplashScreenManager: the timed splash. When its scene starts it waits for a GameManager, logs
// "Loading Scene: <nextScene>", loads that scene with its activation held back and fills
// `loadingBar` over `splashDuration` seconds: to 0.9 of the time's share during the first 90 %,
// then 0.9 plus a tenth of the load's progress; from then on, once the load is at 0.9, the
// activation is allowed. The splash never ends before the next scene has been activated: past
// its duration it keeps waiting (with a warning every 10 s of a load that does not finish).
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <memory>

namespace game {

class SplashScreenManager : public engine::Component {
 public:
  float splashDuration = 7.f;
  engine::ui::Image* loadingBar = nullptr;  // scene

  void Start() override;
  const engine::AsyncSceneLoad* load() const { return load_.get(); }

 private:
  engine::Routine Splash();
  void Fill(float amount);
  std::shared_ptr<engine::AsyncSceneLoad> load_;
};

}  // namespace game
