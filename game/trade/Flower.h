#pragma once
// The canteen's sunflower: it grows one unit per clock tick while it is shown (lunch), keeps
// growing between showings by the engine's running time, may be watered once per showing to
// skip ahead, may be finished at once through a rewarded advert, and is harvested for dollars
// when ripe. Its one saved value is the growth, a float under "timeFlower" + `index`.
//
// The scene owns every display piece (`flower`, the panel, the icons, the timer text and bar);
// the flower only switches and scales them, and a null one is skipped. The HUD popups are
// reached through the hooks, which run synchronously inside Interact or the reward callback.
// The speed-up is granted only from inside the rewarded-ad callback: with no ad layer, or one
// that never rewards, the flower stays as it is.
#include "engine/core/GameObject.h"
#include "engine/render/WorldText.h"
#include "engine/tween/TweenManager.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"

#include <functional>
#include <string>

namespace game {

class Flower : public Interactable, public IFlower {
 public:
  engine::Transform* flower = nullptr;  // scene: the plant model that grows
  float timeNow = 0;
  float timeClaim = 1200;
  float timeSkip = 300;
  engine::GameObject* panelSunFlower = nullptr;  // scene: the whole display
  engine::GameObject* panelTime = nullptr;       // scene: the growth timer display
  engine::GameObject* waterIc = nullptr;         // scene
  engine::GameObject* claimIc = nullptr;         // scene
  engine::render::WorldText* textTimeFlower = nullptr;  // scene: remaining time
  engine::Transform* imageTimeFlower = nullptr;          // scene: the bar; x scale is progress
  float widthFull = 1;
  int index = 1;
  bool canWater = false;
  bool canClaim = false;
  bool isShow = false;
  int scaleTime = 4;
  float savedTime = 0;  // running time when last hidden; not saved

  // Links (see game/Links.h) and hooks to the HUD.
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IRewardedAds> rewardedAds{this, "rewardedAds"};
  std::function<void()> showSpeedFlower;
  std::function<void()> hideSpeedFlower;
  std::function<void()> showClaimFlower;
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};

  static constexpr float kStageScale = 25;  // plant scale per visible stage
  static constexpr float kScaleSeconds = 0.5f;

  void Init() override;
  void Interact() override;
  std::string UseLabel() const override { return canClaim ? "HARVEST" : canWater ? "WATER" : "SPEED UP"; }
  void OnShow() override;
  void OnHide() override;
  void OnUpdateTime() override;
  void SpeedUp();
  // A showing's growth is otherwise saved only when it ends; quitting mid-lunch keeps it too.
  void OnApplicationPause(bool paused) override {
    if (paused && isShow) Save();
  }
  void OnApplicationQuit() override {
    if (isShow) Save();
  }

  // The uniform plant scale of the stage `timeNow` is in; past ripe it stays the ripe scale.
  float StageScale() const;
  std::string SaveKey() const { return "timeFlower" + std::to_string(index); }

 private:
  void InitScale();
  void Claim();
  void Watering();
  void Ripe();
  void Save();
  // The saved growth, or `fallback` (logged) when the stored value is unusable.
  float LoadSaved(float fallback) const;
  static void Show(engine::GameObject* o, bool on) {
    if (o) o->SetActive(on);
  }

  engine::tween::TweenHandle scaleTween_;
};

}  // namespace game
