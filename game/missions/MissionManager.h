#pragma once
// The mission chain's keeper of the current lesson. It reads "IndexMission" when created and
// is what the clock asks at scene start (the guard's countdown only runs past index 10).
// The chain's missions, their texts and the props they switch arrive with the tutorial; until
// then StartMission and ActiveStart have nothing to start.
#include "engine/core/Component.h"
#include "game/missions/MissionType.h"

#include <vector>

namespace game {

class MissionManager : public engine::Component {
 public:
  static inline MissionManager* instance = nullptr;

  int indexMission = 0;
  missionType currentMission = missionType::drag_look;

  void OnCreate() override;
  void OnDestroy() override;
  void StartMission();
  void ActiveStart();
  // Every piece of the game reports its lessons here; the current mission completes when the
  // type matches. Until the chain's missions are loaded no mission is current.
  void Check(missionType type);
  bool IsCurrent(missionType type) const;
  // The tutorial's movement pointers (arrow, guide line, zone); drawn with the tutorial.
  bool tutMoveShown = true;
  void HideTutMove() { tutMoveShown = false; }
  void ShowTutMove() { tutMoveShown = true; }
  std::vector<missionType> reported;  // every report received, for tools and tests
  // Past the last lesson the chain is over.
  bool chainFinished() const { return indexMission >= static_cast<int>(engine::EnumCount<missionType>()); }
};

}  // namespace game
