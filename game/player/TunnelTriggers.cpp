#include "game/player/TunnelTriggers.h"

#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"
#include "game/missions/MissionManager.h"

namespace game {

// Only the player's body counts: flying wall pieces and dropped things pass through too.
void TriggerTunnel::OnTriggerEnter(engine::GameObject& other) {
  if (!move || other.tag != "Player") return;
  move->SetActiveJetPack(false);
  move->Input_Crouch = true;
}

void TriggerTunnel::OnTriggerExit(engine::GameObject& other) {
  if (!move || other.tag != "Player") return;
  // The centre of the leaving collider's bounds: for the upright capsule, its centre point.
  glm::vec3 centre = other.transform().position();
  if (auto* cc = other.GetComponent<engine::physics::CharacterController>()) centre += cc->center();
  if (transform()->InverseTransformPoint(centre).x < 0) move->SetActiveJetPack(true);
  move->Input_Crouch = false;
}

void TriggerShovel::OnTriggerEnter(engine::GameObject& other) {
  auto* m = MissionManager::instance;
  if (!m || other.tag != "Player") return;
  m->HideTutMove();
  if (isCheck) m->Check(missionType::trigger_cell);
}

void TriggerShovel::OnTriggerExit(engine::GameObject& other) {
  if (other.tag != "Player") return;
  if (auto* m = MissionManager::instance) m->ShowTutMove();
}

}  // namespace game
