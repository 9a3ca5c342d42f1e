#pragma once
// The gameplay scene: the cell block, the HUD and the managers, built from
// assets/data/gameplay.json.
#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kGameplayScene = "Gameplay";

void BuildGameplay(engine::Scene& scene);

}  // namespace scenes
