#pragma once
// The upgrade panel: four tracks (shovel, bag, energy, jetpack) bought level by level with money,
// the energy refill at its price, and the drill unlock. A track's progress is one saved count,
// "update" + the TypeThings member name, which is also the index of the next level; updateshovel
// and updatebag are the same keys the shovel and bag prisoners write, so either side moves the
// other on. The panel keeps no state of its own: every Open and every purchase draws the rows
// again from the saved counts.
//
// Owns nothing but its copies of the tracks (taken from `data` in OnCreate). The rows, texts,
// buttons and managers belong to the scene; a missing manager ends the purchase that needed it
// before any money is taken. Purchases go through CurrencyManager::TrySpendMoney, which shows
// the not-enough-money alert itself; a refused spend changes nothing else.
//
// The panel is modal: Open stops the clock (setClock(0)) and hides the crosshair (hud), Close
// undoes both and takes down the money alert if a spend here raised it. startTutDrink runs inside Close the first time the panel is ever closed (key
// "TutDrink", kept across restarts), after the key is written. All calls on the main thread.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/state/Types.h"
#include "game/trade/UpdateProperties.h"
#include "game/trade/UpgradeItem.h"

#include <functional>

namespace game {

class CurrencyManager;
class EnergyManager;
class InventoryManager;
class MovementController;
class ShovelBehavior;
class AutoHidePanel;

// The four panel tracks as the scene data lists them, each ordered by level.
struct UpdateData {
  UpdateTrack shovelProperties;
  UpdateTrack bagProperties;
  UpdateTrack energyProperties;
  UpdateTrack jetpackProperties;
};

class UpdateThings : public engine::Component {
 public:

  UpdateTrack shovelProperties;
  UpdateTrack bagProperties;
  UpdateTrack energyProperties;
  UpdateTrack jetpackProperties;
  UpdateData data;  // scene

  UpgradeItem* upgradeShovelItem = nullptr;   // scene: the four rows
  UpgradeItem* upgradeEnergyItem = nullptr;
  UpgradeItem* upgradeBagItem = nullptr;
  UpgradeItem* upgradeJetpackItem = nullptr;
  engine::GameObject* drillButton = nullptr;  // scene: the drill tool's HUD button
  engine::Link<EnergyManager> energyManager{this, "energyManager"};
  engine::Link<InventoryManager> inventoryManager{this, "inventoryManager"};
  MovementController* moveControl = nullptr;
  ShovelBehavior* shovel = nullptr;             // scene: the tool a shovel level makes stronger
  engine::ui::Text* priceEnergy = nullptr;    // scene: the refill price

  engine::GameObject* panel = nullptr;          // scene: what Open shows and Close hides
  engine::Link<CurrencyManager> currencyManager{this, "currencyManager"};
  engine::ui::Text* drillPriceText = nullptr;   // scene: the unlock price, "Unlocked" once bought
  engine::GameObject* unlockDrillButton = nullptr;  // scene: hidden once bought
  AutoHidePanel* noMoney = nullptr;             // scene: a note inside the panel when a spend is refused
  int drillPrice = 0;                           // money taken by UnlockDrill; 0 unlocks for free
  engine::Link<IHudAds> hud{this, "hud"};
  std::function<void(float multiplier)> setClock;
  std::function<void()> startTutDrink;

  // Copies the tracks; shows the drill button if the drill was unlocked in an earlier game.
  void OnCreate() override;

  void Open();
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }

  // Draws the four rows from their saved counts and the refill price.
  void Init();
  void UpdateShovel();
  void UpdateBag();
  void UpdateEnergy();
  void UpgradeJetpack();
  // Fills the energy for the shown price; "Full" afterwards, or at once when nothing is missing.
  void RefillEnergy();
  void UnlockDrill();
  void UpdateDrill(int /*index*/) {}

  // A track's saved count; a missing key reads 0, a negative one is logged and read as 0.
  static int GetUpdated(TypeThings t);
  // Stores `i` + 1, the count after level `i` was bought.
  static void Save(TypeThings t, int i);
  static bool IsDrillUnlocked();

 private:
  // The next level of `track`, if there is one and the money covers it: spend, apply, save, redraw.
  void BuyLevel(TypeThings t, const UpdateTrack& track, const std::function<void(const UpdateProperties&)>& effect);
  bool Spend(int price);
  CurrencyManager* Wallet() const;
  void ShowDrill();
  bool raisedAlert_ = false;  // a spend refused since the panel opened
};

}  // namespace game
