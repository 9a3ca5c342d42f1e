#pragma once
// The mission chain of the gameplay scene from assets/data/missions.json: the lessons with their
// texts, spots, zones and delays, the mission panel on the HUD, the props the chain switches,
// the knock on the bars the selling lesson brings out, and the ladder under the canteen window.
#include "engine/core/Scene.h"
#include "scenes/TutorialBuilder.h"

namespace game {
class MissionManager;
}

namespace scenes {

void BuildMissions(engine::Scene& scene, engine::GameObject* canvas, game::MissionManager& missions,
                   const TutorialParts& tut);

// The guided hints' bindings: the first close of the upgrade panel starts the drink hint, opening
// the vending machine ends it, and opening the upgrade panel completes the upgrade hint.
void WireTutorialHints(engine::Scene& scene, const TutorialParts& tut);

}  // namespace scenes
