#include "game/trade/WaterToTake.h"

#include "audio/AudioControl.h"
#include "game/missions/MissionManager.h"

namespace game {

void WaterToTake::Interact() {
  if (ISoundFx* s = sound ? sound : AudioControl::Instance) s->PlayInteract();
  if (MissionManager::instance) MissionManager::instance->Check(missionType::interact_watertotake);
  if (claim) claim();
}

}  // namespace game
