#include "game/prison/ToiletDirt.h"

#include "game/missions/MissionManager.h"

#include <algorithm>
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::ToiletDirt)

namespace game {

void ToiletDirt::Init() { count = 0; }

void ToiletDirt::SetHeightDirt() {
  if (count >= 25) return;
  ++count;
  if (dirt) {
    dirt->localPosition.y = static_cast<float>(count / 5) * 0.1f;
    dirt->gameObject()->SetActive(true);
  }
  if (MissionManager::instance && MissionManager::instance->indexMission > 9) SetEnable(true);
}

void ToiletDirt::ClearDirt() {
  if (!dirt || !dirt->gameObject()->activeSelf() || count <= 0) return;
  if (sound) sound->PlayToilet();
  count = std::max(0, count - 5);
  dirt->localPosition.y -= 0.1f;
  if (particle) {
    // Restart the effect: hide and show so it plays from its start.
    particle->SetActive(false);
    particle->SetActive(true);
  }
  if (count == 0) {
    if (MissionManager::instance) MissionManager::instance->Check(missionType::interact_toilet);
    dirt->gameObject()->SetActive(false);
    SetEnable(false);
  }
}

void ToiletDirt::ClearAll() {
  count = 0;
  if (dirt) dirt->gameObject()->SetActive(false);
  SetEnable(false);
}

}  // namespace game
