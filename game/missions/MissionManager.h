#pragma once
// The mission chain: one lesson is current at a time. Its text is shown, the arrow and the guide
// line point at the place to go, the thing to use is outlined, and the cell's props the lesson
// does not need are switched off. Game code everywhere reports what the player did (Check); the
// report that matches the current lesson completes it, saves the next index ("IndexMission")
// and starts the next lesson, at once or after the lesson's delay. The index only grows. At a
// scene start (ActiveStart) a lesson that needs what the one before began (the run on the
// treadmill) points at the place of the one before.
// The scene owns every object referenced here; the list of lessons is scene data.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/missions/MissionType.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

class DrawLineToTarget;
class UiTutPos;

struct MissionItem {
  missionType type = missionType::drag_look;
  std::string des;
  IUsable* objInteract = nullptr;
  engine::Transform* posTut = nullptr;
  engine::GameObject* zoneObj = nullptr;
  bool isRotate = false;
  float delayTime = 0;
};

class MissionManager : public engine::Component {
 public:
  static inline MissionManager* instance = nullptr;

  std::vector<MissionItem> missionItems;
  int indexMission = 0;
  missionType currentMission = missionType::drag_look;
  engine::Transform* arrow = nullptr;  // scene: the 3D marker over the place to go
  float arrowHeight = 0.6f;            // how far above the place the marker hovers
  // The five props the lessons switch (box, table, bed, toilet, cell door), as what they share.
  IUsable* box = nullptr;
  IUsable* table = nullptr;
  IUsable* bed = nullptr;
  IUsable* toilet = nullptr;
  IUsable* door = nullptr;
  DrawLineToTarget* line = nullptr;
  UiTutPos* uiTutPos = nullptr;
  engine::ui::Text* missionText = nullptr;
  engine::GameObject* missionBar = nullptr;  // out of sight once the chain is done: it would be an empty box
  engine::GameObject* curZoneObj = nullptr;
  int countPick = 3;
  int numPick = 0;
  static constexpr const char* kPickedKey = "uc.mission.picked";  // numPick, kept across a quit

  // Links to the pieces above the chain, set by the scene.
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  engine::Link<IBagRoom> bag{this, "bag", engine::LinkNeed::Optional};
  std::function<void(glm::vec3)> rotateTo;   // the player's view turns to a place
  std::function<bool()> isLunch;              // lunch is the running timed event
  std::function<void()> collapsePanel;        // the mission panel to its collapsed state
  std::function<void()> openRate;             // the rating prompt
  std::function<void()> tutorialDone;         // the guard's buying countdown and the reward panel
  std::function<void()> onChainEnd;      // the last lesson was completed
  // Where the current lesson points (null: nowhere); the screen-edge pointer follows it.
  std::function<void(engine::Transform*)> onPointAt;

  void OnCreate() override;
  void OnDestroy() override;
  void StartMission();
  void ActiveStart();
  void Check(missionType type);
  bool IsCurrent(missionType type) const;
  void HideTutMove();
  void ShowTutMove();

  bool chainFinished() const { return indexMission >= static_cast<int>(missionItems.size()); }
  const MissionItem* current() const;
  std::vector<missionType> reported;  // every report received, for tools and tests

 private:
  void SetProps(bool box, bool table, bool bed, bool toilet, bool door);
  void ShowPick();
  void HideMarkers();
  void ShowMarkers(const MissionItem& item);
  bool started_ = false;
};

}  // namespace game
