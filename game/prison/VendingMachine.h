#pragma once
// The canteen's vending machine. Holding on it opens its buy panel: one soda for `amount`
// dollars, or `countRw` sodas after a rewarded ad. Bought sodas are made from `sodaTemplate` at
// `pos` and fall there to be picked up; the rewarded ones drop one every 0.5 s. The reward is
// granted only from inside the ad layer's completion callback, never without a watched ad; a
// missing ad layer or wallet refuses the purchase with a log line.
#include "engine/core/GameObject.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"

#include <functional>

namespace game {

class VendingMachine : public Interactable {
 public:
  // Makes one soda at the given place and rotation; null when it could not be made.
  std::function<engine::GameObject*(const engine::Transform& at)> sodaTemplate;  // scene
  engine::Transform* pos = nullptr;        // scene
  int amount = 10;
  int countRw = 5;
  engine::GameObject* popupBuy = nullptr;  // scene

  // Links (see game/Links.h). The wallet falls back to the scene's CurrencyManager.
  engine::Link<IDollarWallet> wallet{this, "wallet"};
  engine::Link<IRewardedAds> rewardedAds{this, "rewardedAds"};
  engine::Link<IAds> ads{this, "ads"};
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  engine::Link<IHudAds> hud{this, "hud"};
  std::function<void()> onUse;  // the machine was opened (the drink hint listens)
  engine::Link<ISoundFx> sound{this, "sound"};

  VendingMachine() {
    isHold = true;
    useLabel = "buy a soda";
    timeHold = 1;
  }
  void Interact() override;
  void BuySoda();
  void BuySodaRW();
  void ClosePopup();

 private:
  engine::Routine DropRoutine(int count);
  void DropOne();
};

}  // namespace game
