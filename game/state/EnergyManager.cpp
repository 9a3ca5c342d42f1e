/*
 * Tracks current and maximum energy, shows them, and opens the refill offer when an action cannot
 * be afforded. The CheckEnergy calls only ask; the caller spends afterwards through
 * OnDigButtonClick or UseEnergy. Spending redraws the bar at once, while refills set the value
 * first and let the bar slide to it. Current energy stays in memory between saves, and nothing is
 * saved until Start has loaded it.
 */
#include "game/state/EnergyManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/state/Param.h"

#include <algorithm>
#include <cmath>
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::EnergyManager)

namespace game {

void EnergyManager::OnCreate() { Instance = this; }

void EnergyManager::OnDestroy() {
  SaveEnergy();
  // An older manager can go away after a newer one took over; the check leaves the newer Instance
  // in place.
  if (Instance == this) Instance = nullptr;
}

void EnergyManager::Start() {
  auto& p = engine::Prefs();
  maxEnergy = p.GetFloat(Param::maxEnergy, startEnergy);
  // The maximum is read first because it is the default here: with no stored current energy the
  // player starts full.
  currentEnergy = p.GetFloat(Param::currentEnergy, maxEnergy);
  // One bad value resets both. A NaN would survive each subtraction and fail every comparison, so
  // no energy check could pass again.
  if (!std::isfinite(maxEnergy) || !std::isfinite(currentEnergy)) {
    engine::log::Error("stored energy {}/{} is not a number; starting from {}", currentEnergy, maxEnergy, startEnergy);
    maxEnergy = currentEnergy = startEnergy;
  }
  loaded_ = true;
  UpdateUi();
  if (energyDepletedPanel) energyDepletedPanel->Hide();
}

void EnergyManager::SaveEnergy() {
  // Before Start has loaded it, the field holds no player's energy: saving it would lose theirs.
  if (!loaded_) return;
  engine::Prefs().SetFloat(Param::currentEnergy, currentEnergy);
}

void EnergyManager::UpdateUi() {
  if (energyImage) energyImage->fillAmount = maxEnergy > 0 ? currentEnergy / maxEnergy : 0.f;
  if (energyText) energyText->text = engine::fmt2::General(currentEnergy) + "/" + engine::fmt2::General(maxEnergy);
}

void EnergyManager::AnimateFill(float to) {
  if (energyText) energyText->text = engine::fmt2::General(currentEnergy) + "/" + engine::fmt2::General(maxEnergy);
  if (!energyImage) return;
  auto& tweens = engine::tween::Tweens();
  // Ends a fill still running, or two tweens would write fillAmount in the same frames.
  tweens.Kill(fillTween_);
  engine::ui::Image* img = energyImage;
  fillTween_ = tweens.To([img] { return img->fillAmount; }, [img](float v) { img->fillAmount = v; }, to, 1.f)
                   .SetOwner(gameObject()->id());
}

void EnergyManager::ShowRefillOffer() {
  if (rewardRefill) rewardRefill->SetActive(true);
  if (hud) hud->HideAds();
  if (energyDepletedPanel) energyDepletedPanel->Pop();
}

bool EnergyManager::CheckEnergy() {
  if (currentEnergy > 0) return true;
  // Spending has no floor: 0.5 less a dig of 1 leaves -0.5, which is set to 0 before the label is
  // redrawn.
  currentEnergy = 0;
  UpdateUi();
  ShowRefillOffer();
  return false;
}

bool EnergyManager::CheckEnergy(float f) {
  if (currentEnergy >= f) return true;
  ShowRefillOffer();
  return false;
}

void EnergyManager::OnDigButtonClick() {
  currentEnergy -= energyDepletionPerDig;
  UpdateUi();
}

void EnergyManager::UseEnergy(float f) {
  currentEnergy -= f;
  UpdateUi();
}

void EnergyManager::UpdateEnergy(int i) {
  // Only the maximum grows, so the bar's share drops: 20/20 raised by 10 becomes 20/30, two thirds
  // full.
  maxEnergy += static_cast<float>(i);
  engine::Prefs().SetFloat(Param::maxEnergy, maxEnergy);
  engine::Prefs().Flush();
  if (enegyAddedTxt) enegyAddedTxt->text = "Max Energy +" + std::to_string(i);
  if (energyAdded) energyAdded->Pop();
  UpdateUi();
}

void EnergyManager::FillToMax() {
  currentEnergy = maxEnergy;
  AnimateFill(1.f);
}

void EnergyManager::RefillEnergy() {
  if (currentEnergy >= maxEnergy) return;
  FillToMax();
  if (energyDepletedPanel) energyDepletedPanel->Hide();
}

void EnergyManager::RefillEnergyAmount() {
  if (currentEnergy >= maxEnergy) return;
  // Adds half the maximum, capped: with a maximum of 20, 5 becomes 15 and 12 becomes 20, not 22.
  currentEnergy = std::min(maxEnergy, currentEnergy + 0.5f * maxEnergy);
  AnimateFill(maxEnergy > 0 ? currentEnergy / maxEnergy : 0.f);
  if (energyDepletedPanel) energyDepletedPanel->Hide();
}

void EnergyManager::CloseOffer() {
  if (rewardRefill) rewardRefill->SetActive(false);
  if (hud) hud->UnHideAds();
}

void EnergyManager::RewardRefill() {
  if (sound) sound->PlayButton();
  if (currentEnergy >= maxEnergy) return;
  if (!rewardedAds) {
    engine::log::Info("no ad available");
    return;
  }
  rewardedAds->ShowRewaredAds("rwCheese", [this] {
    FillToMax();
    CloseOffer();
  });
}

void EnergyManager::DollarRefill() {
  if (sound) sound->PlayButton();
  if (currentEnergy >= maxEnergy) return;
  // The full-bar test comes before this so that a full player is not charged; the refill follows
  // only a spend that succeeded.
  if (!wallet || !wallet->TrySpendDollar(20)) return;
  if (ads) ads->ShowForcedAds("moneyBurger");
  if (analytics) analytics->LogSpendCurrency("buy_burger");
  FillToMax();
  CloseOffer();
}

int EnergyManager::GetPriceRefill() const {
  float missing = maxEnergy - currentEnergy;
  // One unit of price for each started 30 of missing energy: 1 to 30 missing costs 1, 31 costs 2.
  return missing <= 0 ? 0 : static_cast<int>(std::ceil(missing / 30.f));
}

void EnergyManager::StartEnergyDrain(float speed) {
  energyDrainRate = speed;
  // While a drain runs, a second call only changes the rate, which the routine reads afresh each
  // frame; a second routine would drain twice as fast.
  if (!isDraining) StartRoutine(Drain());
}

engine::Routine EnergyManager::Drain() {
  isDraining = true;
  while (isDraining && currentEnergy > 0) {
    // Scaling by frame time makes the rate energy per second: at rate 2, half a second takes 1
    // whatever the frame rate.
    currentEnergy -= energyDrainRate * time().deltaTime;
    UpdateUi();
    co_await engine::NextFrame{};
  }
}

}  // namespace game
