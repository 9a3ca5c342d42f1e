#pragma once
// Builds the upgrade panel into a scene: its HUD nodes (the "UPGRADES" button, the hidden drill
// tool button and the panel itself) from the "hud" list of assets/data/upgrades.json, the four
// tracks from its "tracks" (see UpgradeData.h for a level's members) and the drill price, and
// the UpdateThings component with every button wired. The managers it acts on
// (CurrencyManager, EnergyManager, InventoryManager, MovementController) and the clock
// (FlowManager) and crosshair (UIManager) it holds while open are found in the scene, so call it
// after those are built; a missing one is logged and only the purchases that need it do nothing.
// The drink tutorial is not wired here: set `startTutDrink` on the result.
#include "engine/core/Scene.h"
#include "game/trade/UpdateThings.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

// Null when `canvas` is null (nothing is built).
game::UpdateThings* BuildUpgradePanel(engine::Scene& scene, engine::GameObject* canvas);
game::UpdateThings* BuildUpgradePanel(engine::Scene& scene, engine::GameObject* canvas, const nlohmann::json& data);

}  // namespace scenes
