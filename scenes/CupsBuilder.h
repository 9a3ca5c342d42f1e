#pragma once
// Builds the cups game onto the canteen's table ("Canteen/CupsTable" and its Cup1..3 rest
// places, from the cell block): the GuessBallControl on the table (usable through the ray), the
// three cups with their up and down poses and their press, the ball under one of them, the
// table's sign, where the player stands and looks while playing, the levels, and the game's
// screen under the flow's "UiPlaying" node (the bet button, its label, the win and lose
// banners), all from assets/data/cups.json. Call it after BuildRunAndSoda, which makes
// "UiPlaying"; without the table, the flow director or that node nothing is built (logged).
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

void BuildCups(engine::Scene& scene);
void BuildCups(engine::Scene& scene, const nlohmann::json& data);

}  // namespace scenes
