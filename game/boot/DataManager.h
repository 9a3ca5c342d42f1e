#pragma once
// DataManager: the loading scene. When the scene starts it runs the loading routine and sets
// `target` to 90; each frame `count` runs towards `target` at `speed` units a second (it may
// pass it by one step) and the bar shows count / 100.
//
// The loading routine: start the tip rotation; run the remote start-up (`init`) and wait until
// it is done; with `isTest` store 99999 under "CurrentMoney"; then either stop at the mode
// screen (the start-up's IsShowChooseMode: `objLoading` hidden, `objChooseMap` shown, the
// first-ads step, target 100; the Play button goes on) or load the scene at `gameplayIndex` with
// its activation held back, wait for 0.9 progress, set target 100, wait 1 s, allow the
// activation and run the first-ads step. This is the one place the remote start-up is run.
//
// Play (the mode screen's button, once): the button event "escape_mode", a forced ad at
// "btnStart", `loadingMap` shown, the same held-back load, 1 s after 0.9, activation.
// First-ads step: the app-open ad when IsShowFirstOA is 1 and either "FIRST_PLAY" is stored or
// FirstSessionOA is 1; the first banner is tried in every case.
// Tip rotation: the tip fades out (0.5 s), a tip drawn at random (repeats allowed) fades in
// (0.5 s) and stays transDuration - 1 s; over and over until the scene goes. The draws leave
// the run's generator as it was.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class SliderPro;

class DataManager : public engine::Component {
 public:
  float count = 0;
  float target = 0;
  std::vector<std::string> tips;           // scene
  engine::ui::Text* tipText = nullptr;     // scene
  float speed = 50;                        // scene
  SliderPro* bar = nullptr;                // scene
  engine::Link<IRemoteStartup> init{this, "init"};
  engine::GameObject* objLoading = nullptr;    // scene
  engine::GameObject* objChooseMap = nullptr;  // scene
  float transDuration = 3;                     // scene
  engine::ui::Button* playBtn = nullptr;       // scene
  engine::GameObject* loadingMap = nullptr;    // scene
  bool isTest = false;                         // scene
  int gameplayIndex = 1;                       // the gameplay scene's build index

  engine::Link<IAds> ads{this, "ads"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Play();
  const engine::AsyncSceneLoad* load() const { return load_.get(); }

 private:
  engine::Routine Loading();
  engine::Routine LoadGameplay(bool forPlay);
  void FirstAds();
  void NextTip();
  void SetTipAlpha(float a);

  std::shared_ptr<engine::AsyncSceneLoad> load_;
  bool playPressed_ = false;
  // The tips draw from a copy of the run's generator, taken at start: how many tips a player
  // sees depends on how long he stays, and the game after the loading screen must play out the
  // same for the same seed however long that was.
  engine::Random tipRandom_;
};

}  // namespace game
