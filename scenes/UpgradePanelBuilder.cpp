/*
 * Builds the upgrade panel's HUD from data and ties it to one UpdateThings component. Tracks and
 * prices go in first, then the rows, texts and nodes looked up by name, then the scene objects it
 * acts on, and last the button clicks that call it. The HUD must be built before the lookups,
 * because they search its nodes. A part that is not found leaves its pointer null and the building
 * goes on.
 */
#include "scenes/UpgradePanelBuilder.h"

#include "engine/ui/Button.h"
#include "game/flow/FlowManager.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/underground/InventoryManager.h"
#include "scenes/Hud.h"
#include "scenes/SceneData.h"
#include "scenes/UpgradeData.h"
#include "game/AutoHidePanel.h"
#include "ui/UIManager.h"

#include <string>

namespace scenes {
namespace {

using nlohmann::json;

// Testing is_object first matters because json::value throws on other types; a wrong type or a
// missing name becomes a null json, which ParseTrack turns into an empty track.
game::UpdateTrack Track(const json& tracks, const char* name) {
  game::UpdateTrack t = ParseTrack(tracks.is_object() ? tracks.value(name, json()) : json());
  if (t.empty()) engine::log::Warn("scene data: upgrade track '{}' has no levels; its row shows Max", name);
  return t;
}

// The null is logged and handed on, so the panel is still built; `what` serves only the log text.
template <typename T> T* Found(engine::Scene& scene, const char* what) {
  T* t = scene.FindObjectOfType<T>();
  if (!t) engine::log::Warn("upgrade panel: no {} in the scene; its purchases do nothing", what);
  return t;
}

// A row's parts by the file's naming: "upgrade<Row>Fill", "...Price", "...Description".
game::UpgradeItem* Row(const Hud& hud, const std::string& row) {
  // For "Bag" this looks up "upgradeBagRow". Without that node the row is null, and a caller that
  // wants to fill in more has to test it first.
  engine::GameObject* o = hud.Node("upgrade" + row + "Row");
  if (!o) {
    engine::log::Warn("gameplay scene: HUD node 'upgrade{}Row' is missing", row);
    return nullptr;
  }
  auto* item = o->AddComponent<game::UpgradeItem>();
  item->fill = hud.Part<engine::ui::Image>("upgrade" + row + "Fill");
  item->price = hud.Part<engine::ui::Text>("upgrade" + row + "Price");
  item->description = hud.Part<engine::ui::Text>("upgrade" + row + "Description");
  return item;
}

template <typename Fn> void OnClick(const Hud& hud, const std::string& name, Fn fn) {
  // A button the HUD lacks is passed over, and the remaining ones still get their listeners.
  if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener(fn);
}

}  // namespace

game::UpdateThings* BuildUpgradePanel(engine::Scene& scene, engine::GameObject* canvas) {
  return BuildUpgradePanel(scene, canvas, LoadData("upgrades.json"));
}

game::UpdateThings* BuildUpgradePanel(engine::Scene& scene, engine::GameObject* canvas, const json& data) {
  if (!canvas) {
    engine::log::Warn("upgrade panel: no canvas to build it on; left out");
    return nullptr;
  }
  Hud hud;
  // `data` has to be a JSON object here, since value() throws on any other type; a missing "hud"
  // gives an empty list.
  hud.Build(scene, canvas, data.value("hud", json::array()));

  // On an object of its own that is always active: the tracks and the drill state are read when
  // the scene starts, not when the panel first opens.
  auto* things = scene.CreateObject("UpdateThings")->AddComponent<game::UpdateThings>();
  // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
  // of the function.
  const json& tracks = data.value("tracks", json::object());
  things->data.shovelProperties = Track(tracks, "shovelProperties");
  things->data.bagProperties = Track(tracks, "bagProperties");
  things->data.energyProperties = Track(tracks, "energyProperties");
  things->data.jetpackProperties = Track(tracks, "jetpackProperties");
  things->drillPrice = Value<int>(data, "drillPrice", 0);
  // A price of -50 is logged and becomes 0, the same as when the member is missing.
  if (things->drillPrice < 0) {
    engine::log::Warn("scene data: drillPrice {} is negative; the drill unlocks for free", things->drillPrice);
    things->drillPrice = 0;
  }

  things->panel = hud.Node("UpgradePanel");
  things->upgradeShovelItem = Row(hud, "Shovel");
  things->upgradeBagItem = Row(hud, "Bag");
  things->upgradeEnergyItem = Row(hud, "Energy");
  things->upgradeJetpackItem = Row(hud, "Jetpack");
  // Only the shovel row has these two extra nodes.
  if (auto* shovel = things->upgradeShovelItem) {
    shovel->normalUpdate = hud.Node("upgradeShovelNormal");
    shovel->unlock = hud.Node("upgradeShovelUnlock");
  }
  things->priceEnergy = hud.Part<engine::ui::Text>("refillPrice");
  things->drillPriceText = hud.Part<engine::ui::Text>("drillPrice");
  things->drillButton = hud.Node("drillButton");
  things->unlockDrillButton = hud.Node("unlockDrillButton");
  if (auto* o = hud.Node("upgradeNoMoney")) things->noMoney = o->AddComponent<game::AutoHidePanel>();

  things->moveControl = Found<game::MovementController>(scene, "MovementController");
  things->shovel = Found<game::ShovelBehavior>(scene, "ShovelBehavior");
  // The lambda keeps a raw pointer, so the FlowManager must outlive its use; without one, setClock
  // is not assigned here.
  if (auto* flow = scene.FindObjectOfType<game::FlowManager>())
    things->setClock = [flow](float m) { flow->gameTimeMultiplier = m; };

  // These listeners capture `things` as a raw pointer, so the component must live as long as its
  // buttons can be clicked.
  OnClick(hud, "upgradesButton", [things] { things->Open(); });
  OnClick(hud, "closeUpgrades", [things] { things->Close(); });
  OnClick(hud, "upgradeShovelButton", [things] { things->UpdateShovel(); });
  OnClick(hud, "upgradeBagButton", [things] { things->UpdateBag(); });
  OnClick(hud, "upgradeEnergyButton", [things] { things->UpdateEnergy(); });
  OnClick(hud, "upgradeJetpackButton", [things] { things->UpgradeJetpack(); });
  OnClick(hud, "refillButton", [things] { things->RefillEnergy(); });
  OnClick(hud, "unlockDrillButton", [things] { things->UnlockDrill(); });
  // The digger is looked up at the click, so it may be created after this panel.
  OnClick(hud, "drillButton", [] {
    if (auto* digger = game::PlayerDigger::instance)
      digger->ToggleDrill();
    else
      engine::log::Warn("drill button: no PlayerDigger in the scene; nothing to hold the drill");
  });
  return things;
}

}  // namespace scenes
