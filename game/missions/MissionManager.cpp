#include "game/missions/MissionManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace game {

void MissionManager::OnCreate() {
  instance = this;
  indexMission = engine::Prefs().GetInt("IndexMission", 0);
  if (indexMission < 0) {
    engine::log::Warn("IndexMission {} is negative; starting the chain from 0", indexMission);
    indexMission = 0;
  }
}

void MissionManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MissionManager::StartMission() {}

void MissionManager::ActiveStart() {}

void MissionManager::Check(missionType type) { reported.push_back(type); }

bool MissionManager::IsCurrent(missionType /*type*/) const { return false; }

}  // namespace game
