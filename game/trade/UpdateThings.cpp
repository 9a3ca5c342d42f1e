#include "game/trade/UpdateThings.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/missions/TutControl.h"
#include "game/player/MovementController.h"
#include "game/player/ToolBehaviour.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/state/Param.h"
#include "game/underground/InventoryManager.h"
#include "game/AutoHidePanel.h"

#include <string>

namespace game {

void UpdateThings::OnCreate() {
  shovelProperties = data.shovelProperties;
  bagProperties = data.bagProperties;
  energyProperties = data.energyProperties;
  jetpackProperties = data.jetpackProperties;
  // The unlock is paid for once: a later game shows what was bought.
  if (IsDrillUnlocked()) ShowDrill();
}

void UpdateThings::Open() {
  if (!panel || panel->activeSelf()) return;
  if (noMoney) noMoney->Hide();  // a note left from the last time would outlive its purchase
  panel->SetActive(true);
  Init();
  if (hud) hud->HideAds();
  if (setClock) setClock(0);
}

void UpdateThings::Close() {
  if (!panel || !panel->activeSelf()) return;
  panel->SetActive(false);
  // The money alert has no close of its own and is drawn beneath the panel: the panel's note
  // told the player already, so the refusals made here are cleared with the panel.
  if (raisedAlert_) {
    CurrencyManager* wallet = Wallet();
    if (wallet && wallet->alert) wallet->alert->SetActive(false);
    raisedAlert_ = false;
  }
  if (hud) hud->UnHideAds();
  if (setClock) setClock(1);
  auto& prefs = engine::Prefs();
  if (prefs.HasKey(TutControl::kTutDrink)) return;
  // Written before the hook runs, so a hook that reopens and closes the panel cannot start it twice.
  prefs.SetInt(TutControl::kTutDrink, 1);
  prefs.Flush();
  if (startTutDrink) startTutDrink();
}

void UpdateThings::Init() {
  auto row = [](UpgradeItem* item, const UpdateTrack& track, TypeThings t) {
    if (item) item->Init(track, GetUpdated(t), static_cast<int>(track.size()), t);
  };
  row(upgradeShovelItem, shovelProperties, TypeThings::shovel);
  row(upgradeBagItem, bagProperties, TypeThings::bag);
  row(upgradeEnergyItem, energyProperties, TypeThings::energy);
  row(upgradeJetpackItem, jetpackProperties, TypeThings::jetpack);
  if (priceEnergy && energyManager) {
    int p = energyManager->GetPriceRefill();
    priceEnergy->text = p == 0 ? "Full" : std::to_string(p) + "$";
  }
  if (drillPriceText) drillPriceText->text = IsDrillUnlocked() ? "Unlocked" : std::to_string(drillPrice) + "$";
}

CurrencyManager* UpdateThings::Wallet() const { return currencyManager; }

bool UpdateThings::Spend(int price) {
  CurrencyManager* wallet = Wallet();
  if (!wallet) {
    engine::log::Warn("upgrade panel: no CurrencyManager in the scene; nothing bought");
    return false;
  }
  if (wallet->TrySpendMoney(price)) return true;
  raisedAlert_ = true;
  if (noMoney) noMoney->Pop();
  return false;
}

void UpdateThings::BuyLevel(TypeThings t, const UpdateTrack& track,
                            const std::function<void(const UpdateProperties&)>& effect) {
  int index = GetUpdated(t);
  if (index >= static_cast<int>(track.size())) return;
  const UpdateProperties& level = track[static_cast<size_t>(index)];
  if (!Spend(level.price)) return;
  if (effect) effect(level);
  Save(t, index);
  Init();
}

void UpdateThings::UpdateShovel() {
  // A level bought here is the shovel's next level, the same step a purchase from the shovel
  // prisoner makes (the two share the count "updateshovel").
  if (!shovel) {
    engine::log::Warn("upgrade panel: no shovel in the scene; its levels are not sold");
    return;
  }
  BuyLevel(TypeThings::shovel, shovelProperties, [this](const UpdateProperties&) { shovel->UpdateTool(-1); });
}

void UpdateThings::UpdateBag() {
  if (!inventoryManager) return;
  BuyLevel(TypeThings::bag, bagProperties,
           [this](const UpdateProperties& l) { inventoryManager->IncreaseCapacity(l.updateAmount); });
}

void UpdateThings::UpdateEnergy() {
  if (!energyManager) return;
  BuyLevel(TypeThings::energy, energyProperties,
           [this](const UpdateProperties& l) { energyManager->UpdateEnergy(l.updateAmount); });
}

void UpdateThings::UpgradeJetpack() {
  if (!moveControl) return;
  BuyLevel(TypeThings::jetpack, jetpackProperties, [this](const UpdateProperties& l) {
    moveControl->UpdateJetpackForce(static_cast<float>(l.updateAmount));
  });
}

void UpdateThings::RefillEnergy() {
  if (!energyManager) return;
  int price = energyManager->GetPriceRefill();
  if (price > 0) {
    if (!Spend(price)) return;
    energyManager->RefillEnergy();
  }
  if (priceEnergy) priceEnergy->text = "Full";
}

void UpdateThings::UnlockDrill() {
  if (!IsDrillUnlocked()) {
    if (drillPrice > 0 && !Spend(drillPrice)) return;
    auto& prefs = engine::Prefs();
    prefs.SetInt(Param::drillUnlocked, 1);
    prefs.Flush();
  }
  ShowDrill();
}

void UpdateThings::ShowDrill() {
  if (drillButton) drillButton->SetActive(true);
  if (drillPriceText) drillPriceText->text = "Unlocked";
  if (unlockDrillButton) unlockDrillButton->SetActive(false);
}

int UpdateThings::GetUpdated(TypeThings t) {
  std::string key = Param::UpdateKey(t);
  int n = engine::Prefs().GetInt(key, 0);
  if (n < 0) {
    engine::log::Warn("upgrade panel: saved count {} = {} is negative; read as 0", key, n);
    return 0;
  }
  return n;
}

void UpdateThings::Save(TypeThings t, int i) {
  auto& prefs = engine::Prefs();
  prefs.SetInt(Param::UpdateKey(t), i + 1);
  prefs.Flush();
}

bool UpdateThings::IsDrillUnlocked() { return engine::Prefs().GetInt(Param::drillUnlocked, 0) == 1; }

}  // namespace game
