/*
 * Eating plays the sound, reports the lunch mission and refills energy before the tray switches
 * its own object off.
 */
#include "game/prison/FoodGive.h"

#include "game/missions/MissionManager.h"
#include "game/state/EnergyManager.h"

namespace game {

void FoodGive::Interact() {
  if (sound) sound->PlayInteract();
  if (auto* m = MissionManager::instance) m->Check(missionType::interact_eatlunch);
  if (auto* e = EnergyManager::Instance) e->RefillEnergyAmount();
  gameObject()->SetActive(false);
}

}  // namespace game
