#pragma once
// The flower's two HUD popups: the harvest panel (`ClaimFLower`), whose buttons credit 5 dollars
// after a forced advert at "claimHarvest" or 50 dollars after a rewarded advert at
// "claim_x10_money", and the speed-up panel (`SpeedFlower`), whose button asks the flower for
// its rewarded speed-up. Opening either hides the crosshair and the native-ad views, closing
// shows them again.
//
// The scene owns the panels and buttons; the builder binds the buttons to OnClaimFlower,
// `speedUp` and HideSpeedFlower. The 50 dollars are credited only inside the rewarded-ad
// callback: with no ad layer nothing is credited. Null links fall back to the scene's
// UIManager, CurrencyManager and AudioControl when those exist, and are skipped otherwise.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/Links.h"

#include <functional>
#include <string>

namespace game {

class CurrencyManager;

class FlowerPopups : public engine::Component {
 public:
  engine::GameObject* ClaimFLower = nullptr;  // scene: the harvest panel
  engine::GameObject* SpeedFlower = nullptr;  // scene: the speed-up panel

  static constexpr int kHarvestDollars = 5;
  static constexpr int kHarvestDollarsRewarded = 50;

  // Links (see game/Links.h) and hooks.
  engine::Link<IHudAds> hud{this, "hud"};
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IAds> ads{this, "ads"};
  engine::Link<IRewardedAds> rewardedAds{this, "rewardedAds"};
  engine::Link<CurrencyManager> currency{this, "currency"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  std::function<void()> speedUp;                      // the flower's SpeedUp

  void ShowClaimFlower();
  void OnClaimFlower(bool isRW);
  void ShowSpeedFlower();
  void HideSpeedFlower();
  void OnSpeedUp() {
    if (speedUp) speedUp();
  }

 private:
  IHudAds* Hud() const;
  CurrencyManager* Currency() const;
};

}  // namespace game
