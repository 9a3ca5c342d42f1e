/*
 * Runs the buy panel and turns a payment or a completed ad into dropped sodas. Interact calls
 * HideAds and ClosePopup calls UnHideAds, so a panel opened here has to be closed through
 * ClosePopup. Both purchases end in DropOne and ClosePopup.
 */
#include "game/prison/VendingMachine.h"

#include "engine/core/Log.h"
#include "game/state/CurrencyManager.h"

namespace game {

void VendingMachine::Interact() {
  if (hud) hud->HideAds();
  if (popupBuy) popupBuy->SetActive(true);
  if (onUse) onUse();
}

void VendingMachine::ClosePopup() {
  if (popupBuy) popupBuy->SetActive(false);
  if (hud) hud->UnHideAds();
}

void VendingMachine::DropOne() {
  if (!sodaTemplate || !pos) {
    engine::log::Warn("vending machine: no soda template or drop point; nothing drops");
    return;
  }
  sodaTemplate(*pos);
  if (sound) sound->PlaySodaSpawn();
}

void VendingMachine::BuySoda() {
  if (sound) sound->PlayButton();
  IDollarWallet* w = wallet;
  if (!w) {
    engine::log::Warn("vending machine: no wallet in the scene; the soda is not sold");
    return;
  }
  // A refusal leaves the panel open; the wallet shows the dollar alert.
  if (!w->TrySpendDollar(amount)) return;
  if (ads) ads->ShowForcedAds("buySoda");
  if (analytics) analytics->LogSpendCurrency("buy_energy");
  DropOne();
  ClosePopup();
}

void VendingMachine::BuySodaRW() {
  if (sound) sound->PlayButton();
  if (!rewardedAds) {
    engine::log::Warn("vending machine: no ad layer; no free sodas");
    return;
  }
  rewardedAds->ShowRewaredAds("rwSoda", [this] {
    // The panel does not wait for the drops: the routine goes on by itself after ClosePopup.
    StartRoutine(DropRoutine(countRw));
    ClosePopup();
  });
}

// Drops first and waits after, so a count of 5 drops at about 0, 0.5, 1, 1.5 and 2 seconds.
engine::Routine VendingMachine::DropRoutine(int count) {
  for (int i = 0; i < count; ++i) {
    DropOne();
    co_await engine::Seconds{0.5f};
  }
}

}  // namespace game
