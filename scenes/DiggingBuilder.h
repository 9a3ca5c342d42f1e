#pragma once
// The digging half of the gameplay scene: the terrain under the cell block, the tools in the
// player's view, the breakable wall section, and the cell's props (bed, toilet, box, the
// inside-the-cell volume), wired to the player's digger. Values come from gameplay.json.
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

class Hud;

void BuildDigging(engine::Scene& scene, const nlohmann::json& data, const Hud& hud, engine::GameObject* player,
                  engine::GameObject* camera);

}  // namespace scenes
