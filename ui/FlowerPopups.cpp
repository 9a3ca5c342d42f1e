/*
 * Opens and closes the two flower panels and pays for the harvest. Each opening hides the HUD's
 * ads and each closing restores them, so the calls must stay paired. The harvest claim closes its
 * panel first, then either credits at once or leaves the credit to the rewarded-ad callback.
 */
#include "ui/FlowerPopups.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/state/CurrencyManager.h"
#include "ui/UIManager.h"

namespace game {

namespace {
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

IHudAds* FlowerPopups::Hud() const { return hud ? hud : UIManager::instance; }
CurrencyManager* FlowerPopups::Currency() const { return currency ? currency : CurrencyManager::Instance; }

void FlowerPopups::ShowClaimFlower() {
  if (auto* h = Hud()) h->HideAds();
  Show(ClaimFLower, true);
}

void FlowerPopups::OnClaimFlower(bool isRW) {
  if (sound) sound->PlayButton();
  Show(ClaimFLower, false);
  if (auto* h = Hud()) h->UnHideAds();
  if (isRW) {
    if (!rewardedAds) {
      engine::log::Info("flower: no rewarded ad layer; the harvest bonus is not granted");
      return;
    }
    // The ad may answer after the scene has gone: the reward checks that the popups still exist.
    engine::ObjectHandle self = gameObject()->handle();
    engine::Runtime* rt = &runtime();
    rewardedAds->ShowRewaredAds("claim_x10_money", [this, self, rt] {
      // The runtime is compared first, so that Resolve is not called on one that is no longer
      // current; `this` is touched only after both checks pass.
      if (engine::Runtime::current() != rt || !rt->Resolve(self)) return;
      if (auto* c = Currency()) c->AddDollar(kHarvestDollarsRewarded);
    });
    return;
  }
  // The credit below does not depend on how this advert ends.
  if (ads) ads->ShowForcedAds("claimHarvest");
  if (analytics) analytics->LogButton("harvest");
  if (auto* c = Currency()) c->AddDollar(kHarvestDollars);
}

void FlowerPopups::ShowSpeedFlower() {
  if (auto* h = Hud()) h->HideAds();
  Show(SpeedFlower, true);
}

void FlowerPopups::HideSpeedFlower() {
  if (auto* h = Hud()) h->UnHideAds();
  Show(SpeedFlower, false);
}

}  // namespace game
