#pragma once
// The player's energy: digging and running spend it, food, sodas, traders, a rewarded ad or
// dollars refill it, upgrades raise the maximum. Shown as a fill bar and "current/max". A dig or
// a run is refused when energy is short, and the refill offer opens. The maximum is saved at each
// change; the current energy when the game pauses or quits and when this component goes away.
// One per gameplay scene: a later one replaces the earlier as Instance.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/AutoHidePanel.h"

namespace game {

class EnergyManager : public engine::Component {
 public:
  static inline EnergyManager* Instance = nullptr;

  float startEnergy = 20;
  float currentEnergy = 0;
  float energyDepletionPerDig = 1;
  engine::ui::Image* energyImage = nullptr;      // scene
  AutoHidePanel* energyDepletedPanel = nullptr;  // scene
  AutoHidePanel* energyAdded = nullptr;          // scene
  engine::ui::Text* enegyAddedTxt = nullptr;     // scene
  engine::GameObject* rewardRefill = nullptr;    // scene: the refill offer
  engine::ui::Text* energyText = nullptr;        // scene
  float energyDrainRate = 2;
  bool isDraining = false;
  float maxEnergy = 0;

  // Links (see game/Links.h).
  engine::Link<IHudAds> hud{this, "hud"};
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IRewardedAds> rewardedAds{this, "rewardedAds"};
  engine::Link<IAds> ads{this, "ads"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  engine::Link<IDollarWallet> wallet{this, "wallet"};

  void OnCreate() override;
  void Start() override;
  void OnDisable() override { SaveEnergy(); }
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override {
    if (paused) SaveEnergy();
  }
  void OnApplicationQuit() override { SaveEnergy(); }

  bool CheckEnergy();
  bool CheckEnergy(float f);
  void OnDigButtonClick();
  void UseEnergy(float f);
  void UpdateEnergy(int i);
  void RefillEnergy();
  void RefillEnergyAmount();
  void RefillEnergyFree() { RefillEnergy(); }
  void RewardRefill();
  void DollarRefill();
  void CloseOffer();  // the refill offer's close: the offer goes, the crosshair comes back
  int GetPriceRefill() const;
  void StartEnergyDrain(float speed);
  void StopEnergyDrain() { isDraining = false; }
  void SaveEnergy();

 private:
  void ShowRefillOffer();
  void UpdateUi();               // bar and label at once
  void AnimateFill(float to);    // bar over one second, label at once
  void FillToMax();
  engine::Routine Drain();
  engine::tween::TweenHandle fillTween_;
  bool loaded_ = false;
};

}  // namespace game
