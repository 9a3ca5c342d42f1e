#pragma once
// Builds the billboards of the world from assets/data/billboards.json: for each, under its group
// ("Canteen", "Corridor"), an object "<group>/Billboard<placement>" holding the Billboard
// component, its face (a quad whose picture is the creative, unlit like a lit screen), a dark
// frame behind the face and the title's world text in front of it. No colliders: a billboard
// hangs flat on its wall and stops nothing. An entry without a placement, or with a size that
// is not positive, is logged and skipped.
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

void BuildBillboards(engine::Scene& scene);
void BuildBillboards(engine::Scene& scene, const nlohmann::json& data);

}  // namespace scenes
