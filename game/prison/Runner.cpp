/*
 * Gates a treadmill run on energy, which is compared here and not deducted; a refusal returns
 * before the mission check, the callback and Off().
 */
#include "game/prison/Runner.h"

#include "engine/core/Log.h"
#include "game/missions/MissionManager.h"
#include "game/state/EnergyManager.h"

namespace game {

void Runner::Interact() {
  auto* energy = EnergyManager::Instance;
  if (!energy) {
    engine::log::Warn("treadmill: no EnergyManager in the scene; the run does not start");
    return;
  }
  if (!energy->CheckEnergy(kEnergyCost)) return;
  if (auto* m = MissionManager::instance) m->Check(missionType::interact_treadmil);
  if (onRunning) onRunning();
  Off();
}

}  // namespace game
