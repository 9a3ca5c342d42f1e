#pragma once
// The gameplay scene: the cell block, the HUD and the managers, built from
// assets/data/gameplay.json.
#include "engine/core/Scene.h"
#include "game/boot/GameManager.h"

namespace scenes {

inline constexpr const char* kGameplayScene = game::kGameplaySceneName;

void BuildGameplay(engine::Scene& scene);

}  // namespace scenes
