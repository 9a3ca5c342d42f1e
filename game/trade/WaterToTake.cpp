/*
 * Plays the sound, reports the lesson, then runs the claim, skipping whichever is unset.
 */
#include "game/trade/WaterToTake.h"

#include "game/missions/MissionManager.h"

namespace game {

void WaterToTake::Interact() {
  if (sound) sound->PlayInteract();
  if (MissionManager::instance) MissionManager::instance->Check(missionType::interact_watertotake);
  if (claim) claim();
}

}  // namespace game
