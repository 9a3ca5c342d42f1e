#include "game/prison/Triggers.h"

#include "game/missions/MissionManager.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::TriggerInside)

namespace game {

void TriggerInside::OnTriggerEnter(engine::GameObject& other) {
  if (other.tag != "Player") return;
  // A return into the cell, not the body found standing in it: the first physics step of a
  // scene (and a respawn inside it) reports the overlap too, and would end the lesson that
  // asks him to crawl out and come back before he has moved.
  bool back = !isInside;
  isInside = true;
  if (back && MissionManager::instance) MissionManager::instance->Check(missionType::trigger_cell);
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
