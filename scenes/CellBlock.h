#pragma once
// The static cell block, built from assets/data/cellblock.json: the player's cell (bed, toilet,
// box, selling table, breakable wall section, the opening over the digging shaft), the row of
// cells with sliding barred doors, the corridor and the guard's post, the hinged cell-block and
// kitchen doors, the canteen (tables, food counter, treadmill, vending machine, cups table,
// flower's place), the lamps and the sky.
//
// Every piece is a GameObject named by its path ("PlayerCell/Bed", "Canteen/Table1",
// "CellRow/Cell2/Door") and parented to its group ("PlayerCell", "Canteen"), so later work finds
// it with Scene::Find and attaches its components. Hinged doors are a frame (oriented so its
// local Z is up) holding the pivot, whose closed local rotation is identity and which opens by
// local Euler (0, 0, 90). Sliding doors move along their local X. Materials go to the scene's
// SceneAssets (one is made if the scene has none); the sky material is made only if the render
// settings have none yet. A "Main Camera" object is made from the data unless the scene already
// has one, which then just gets the Camera component. Bad entries are logged and skipped.
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

void BuildCellBlock(engine::Scene& scene, const nlohmann::json& data);

}  // namespace scenes
