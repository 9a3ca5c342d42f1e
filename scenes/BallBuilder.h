#pragma once
// Builds the canteen's hoop and ball and the ores laid by hand, from assets/data/ball.json: the
// backboard, rim and rack (shapes with solid boxes where the ball bounces), the ball (a dynamic
// sphere resting on the rack), the hoop's trigger volumes by tag ("ballScore" over the rim,
// "ballScoreEnd" under it, "ballZone" where the ball is out of play: the floors of the canteen,
// the corridor and the cell, and the canteen's doors), the throw button and its label in the
// HUD, and each hand-laid ore (ItemCollect + ItemPickup + ItemPickSetup). The volumes sit on the
// layer the interaction ray leaves out. Needs the player's camera; without it the ball is left
// out (logged).
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

void BuildBall(engine::Scene& scene, engine::GameObject* canvas);
void BuildBall(engine::Scene& scene, engine::GameObject* canvas, const nlohmann::json& data);

}  // namespace scenes
