#pragma once
// The effects of the gameplay scene: the strike dust the digger throws (game/fx StrikeDust on
// its own emitter) and the toilet's flush — the water in the bowl and the splash the toilet
// restarts on every flush. Built after the digging, which makes the toilet usable.
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

namespace scenes {

void BuildWorldFx(engine::Scene& scene, const nlohmann::json& data);

}  // namespace scenes
