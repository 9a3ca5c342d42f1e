/*
 * Keeps a dirt count from 0 to 25 and mirrors it in the mound's height and in the stored value.
 * Dig strokes add one unit and a flush takes five; both save at once, so the next Init rebuilds
 * the same mound.
 */
#include "game/prison/ToiletDirt.h"

#include "engine/prefs/PrefStore.h"
#include "game/missions/MissionManager.h"

#include <algorithm>
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::ToiletDirt)

namespace game {

void ToiletDirt::Init() {
  count = std::clamp(engine::Prefs().GetInt(kDirtKey, 0), 0, kMaxDirt);
  if (count > 0) ShowMound();
}

void ToiletDirt::ShowMound() {
  if (dirt) {
    // Integer division makes the steps: 1 to 4 units show the mound at height 0, 5 to 9 at 0.1,
    // and 25 at 0.5.
    dirt->SetLocalPosition({dirt->localPosition().x, static_cast<float>(count / 5) * 0.1f, dirt->localPosition().z});
    dirt->gameObject()->SetActive(true);
  }
  if (MissionManager::instance && MissionManager::instance->indexMission > 9) SetEnable(true);
}

void ToiletDirt::SaveCount() { engine::Prefs().SetInt(kDirtKey, count); }

void ToiletDirt::SetHeightDirt() {
  if (count >= kMaxDirt) return;
  ++count;
  SaveCount();
  ShowMound();
}

void ToiletDirt::ClearDirt() {
  if (!dirt || !dirt->gameObject()->activeSelf() || count <= 0) return;
  if (sound) sound->PlayToilet();
  // A partial step empties fully: 3 units become 0, not -2, and the zero branch below hides the
  // mound.
  count = std::max(0, count - 5);
  SaveCount();
  dirt->SetLocalPosition(dirt->localPosition() - glm::vec3(0, 0.1f, 0));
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
  SaveCount();
  if (dirt) dirt->gameObject()->SetActive(false);
  SetEnable(false);
}

}  // namespace game
