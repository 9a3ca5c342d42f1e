#pragma once
// The navigation mesh of the gameplay scene: baked once at load into NavWorld::current() from
// the static geometry (the cell block, its furniture), leaving out what moves. Every sliding
// and hinged door becomes a door of the mesh, shut while the door is, so the characters walk
// only through open doorways; the door components tell the mesh as they start to move.
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

// `settings`: optional "cellSize", "cellHeight", "agentRadius", "agentHeight",
// "agentMaxClimb". False (with a
// log line) when there is no navigation world or nothing walkable; the characters then stand.
bool BakeNavigation(engine::Scene& scene, const nlohmann::json& settings);

}  // namespace scenes
