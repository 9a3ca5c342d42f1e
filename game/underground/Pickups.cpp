/*
 * Taking the shovel checks the mission, plays the sound and runs the callback before its object
 * goes inactive; the pencil just sounds and disables itself.
 */
#include "game/underground/Pickups.h"

#include "engine/core/GameObject.h"
#include "game/missions/MissionManager.h"

namespace game {

void ShovelPickup::Interact() {
  if (auto* m = MissionManager::instance) m->Check(missionType::pick_shovel);
  if (sound) sound->PlayInteract();
  if (collectShovel) collectShovel();
  gameObject()->SetActive(false);
}

void PencilPickup::Interact() {
  if (sound) sound->PlayInteract();
  SetEnable(false);
}

}  // namespace game
