#include "game/prison/Triggers.h"

#include "game/missions/MissionManager.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::TriggerInside)

namespace game {

void TriggerInside::OnTriggerEnter(engine::GameObject& other) {
  if (other.tag != "Player") return;
  if (MissionManager::instance) MissionManager::instance->Check(missionType::trigger_cell);
  isInside = true;
}

void TriggerInside::OnTriggerExit(engine::GameObject& other) {
  if (other.tag == "Player") isInside = false;
}

void ActiveObj::OnTriggerEnter(engine::GameObject& other) {
  if (other.tag != "CheckDis" || !mesh || mesh->activeSelf()) return;
  mesh->SetActive(true);
  if (item) item->SetEnabled(true);
}

void ActiveObj::OnTriggerExit(engine::GameObject& other) {
  if (other.tag != "CheckDis" || !mesh || !mesh->activeSelf()) return;
  mesh->SetActive(false);
  if (item) item->SetEnabled(false);
}

}  // namespace game
