#pragma once
// The loading screen's start-up while no remote configuration is linked in: Init logs that the
// built-in values stand and is done at once; the three values are the scene's settings
// (assets/data/boot.json, "startup"). The remote configuration's own start-up takes its place.
#include "engine/core/Component.h"
#include "game/Links.h"

namespace services {

class BuiltInStartup : public engine::Component, public game::IRemoteStartup {
 public:
  int isShowChooseMode = 0;  // scene
  int isShowFirstOA = 0;     // scene
  int firstSessionOA = 0;    // scene

  void Init() override;
  bool IsLoadedDone() const override { return done_; }
  int IsShowChooseMode() const override { return isShowChooseMode; }
  int IsShowFirstOA() const override { return isShowFirstOA; }
  int FirstSessionOA() const override { return firstSessionOA; }

 private:
  bool done_ = false;
};

}  // namespace services
