#pragma once
// Builds the treadmill run and the sodas into the gameplay scene: the HUD nodes from the "hud"
// list of assets/data/run.json (the run screen, the run button, the cups game's quit bar, the
// soda button and the vending machine's panel), the group of normal-play controls the flow
// switches off during a run or the cups game ("normalControls", moved under one node), the
// Runner on "Canteen/Treadmill", the VendingMachine on "Canteen/VendingMachine" with the soda
// cans it drops, and every button wired to FlowManager. Call it last in BuildGameplay: the
// flow director, the HUD keeper, the wallet and the ad layer are found in the scene; without
// the flow director or the HUD keeper nothing is built (logged).
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

void BuildRunAndSoda(engine::Scene& scene, engine::GameObject* canvas);
void BuildRunAndSoda(engine::Scene& scene, engine::GameObject* canvas, const nlohmann::json& data);

}  // namespace scenes
