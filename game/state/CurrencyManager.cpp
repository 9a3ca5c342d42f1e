/*
 * Holds both balances in memory from Start on and passes changes to the store and the labels. An
 * add sets the balance and the recent amount first, because the earn animation takes the recent
 * amount when it starts and the label takes the balance when it ends. A spend is a balance check
 * followed by an add of the negative amount, which redraws the label without an animation. The
 * NoUi adds save but leave the labels alone, so an UpdateEarn call can show the gain later.
 */
#include "game/state/CurrencyManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/state/PlayerPrefsManager.h"
#include "engine/core/LinkTarget.h"

#include <cstdlib>

UC_LINK_TARGET(game::CurrencyManager)

namespace game {
namespace {
// A label under a hidden parent also counts as not shown; it keeps its old text until an update
// finds it visible.
bool Shown(const engine::ui::Text* t) { return t && t->gameObject()->activeInHierarchy(); }
}  // namespace

void CurrencyManager::OnCreate() {
  if (Instance && Instance != this) {
    runtime().Destroy(gameObject());
    return;
  }
  Instance = this;
}

void CurrencyManager::OnDestroy() {
  // A duplicate destroyed by OnCreate comes through here too; the comparison keeps it from
  // clearing the first manager's Instance.
  if (Instance == this) Instance = nullptr;
}

void CurrencyManager::Start() {
  currentMoney = PlayerPrefsManager::LoadCurrency();
  currentDollar = PlayerPrefsManager::LoadDollar();
  UpdateMoneyUI();
  UpdateDollarUi();
}

void CurrencyManager::UpdateMoneyUI() {
  if (Shown(moneyText)) moneyText->text = std::to_string(currentMoney);
}

void CurrencyManager::UpdateDollarUi() {
  if (DollarText) DollarText->text = std::to_string(currentDollar);
}

void CurrencyManager::WriteMoneyTxt2() {
  if (Shown(moneyTxt2)) moneyTxt2->text = std::to_string(currentMoney);
}

// The two totals only grow: -30 adds 30 to moneySpent and leaves moneyEarned as it was.
void CurrencyManager::Count(int amount) {
  (amount > 0 ? moneyEarned : moneySpent) += std::abs(amount);
}

void CurrencyManager::AddMoney(int amount) {
  Count(amount);
  currentMoney += amount;
  recentAddMoney = amount;
  if (amount <= 0)
    UpdateMoneyUI();
  else
    UpdateEarnMoneyUI();
  PlayerPrefsManager::SaveCurrency(currentMoney);
  // This label gets the new balance at once, even while the main one waits for its animation.
  WriteMoneyTxt2();
}

void CurrencyManager::AddMoneyNoUi(int amount) {
  Count(amount);
  currentMoney += amount;
  recentAddMoney = amount;
  PlayerPrefsManager::SaveCurrency(currentMoney);
}

void CurrencyManager::AddDollar(int amount) {
  currentDollar += amount;
  recentAddDollar = amount;
  if (amount <= 0)
    UpdateDollarUi();
  else
    UpdateEarnDollarUI();
  PlayerPrefsManager::SaveDollar(currentDollar);
}

void CurrencyManager::AddDollarNoUi(int amount) {
  currentDollar += amount;
  recentAddDollar = amount;
  PlayerPrefsManager::SaveDollar(currentDollar);
}

bool CurrencyManager::Refuse(engine::GameObject* alertPanel) {
  if (hud) hud->HideAds();
  if (alertPanel) alertPanel->SetActive(true);
  return false;
}

bool CurrencyManager::TrySpendMoney(int amount) {
  // An exact balance is enough: 50 covers a price of 50 and leaves 0, while 49 is refused with
  // nothing changed.
  if (currentMoney < amount) return Refuse(alert);
  AddMoney(-amount);
  return true;
}

bool CurrencyManager::TrySpendDollar(int amount) {
  if (currentDollar < amount) return Refuse(alertDollar);
  AddDollar(-amount);
  return true;
}

void CurrencyManager::UpdateEarnMoneyUI(std::function<void()> act) {
  // Runs when the animation ends, or at once without one. A restarted animation replaces the
  // earlier callback, yet the label ends right because it reads the balance late: 50, then +10 and
  // +20, ends at 80.
  auto done = [this, act] {
    UpdateMoneyUI();
    if (act) act();
  };
  if (anim)
    anim->PlayAnim(static_cast<float>(recentAddMoney), done);
  else
    done();
}

void CurrencyManager::UpdateEarnMoneyUI2(std::function<void()> act) {
  auto done = [this, act] {
    if (moneyTxt2) moneyTxt2->text = std::to_string(currentMoney);
    if (act) act();
  };
  if (anim2)
    anim2->PlayAnim(static_cast<float>(recentAddMoney), done);
  else
    done();
}

void CurrencyManager::UpdateEarnDollarUI(std::function<void()> act) {
  auto done = [this, act] {
    UpdateDollarUi();
    if (act) act();
  };
  if (animDollar)
    animDollar->PlayAnim(static_cast<float>(recentAddDollar), done);
  else
    done();
}

void CurrencyManager::OnStartPlaying() {
  if (moneyTxt2) moneyTxt2->text = std::to_string(currentMoney);
}

void CurrencyManager::RWWater() {
  if (sound) sound->PlayButton();
  if (!rewardedAds) {
    engine::log::Info("no ad available");
    return;
  }
  rewardedAds->ShowRewaredAds("rwBottles", [this] {
    if (analytics) analytics->LogEarnCurrency("more_water");
    AddMoney(200);
  });
}

void CurrencyManager::RWDollar() {
  if (sound) sound->PlayButton();
  if (!rewardedAds) {
    engine::log::Info("no ad available");
    return;
  }
  rewardedAds->ShowRewaredAds("rwMoney", [this] {
    if (analytics) analytics->LogEarnCurrency("more_water");
    // The balance and the recent amount must both be set before UpdateEarnDollarUI, which reads
    // them.
    currentDollar += 20;
    recentAddDollar = 20;
    UpdateEarnDollarUI();
    PlayerPrefsManager::SaveDollar(currentDollar);
  });
}

void CurrencyManager::Hack() { AddMoney(100000); }

}  // namespace game
