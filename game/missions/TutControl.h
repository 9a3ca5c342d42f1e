#pragma once
// The one-off guided hints that follow the mission chain: where to spend the first takings
// (upgrade), where to get a drink, and the boat. Each hint draws the guide line to its spot and
// shows its banner; the step at the spot writes its flag and, the first time ever, shows the
// follow-up banner. The flags ("FirstSell", "upgrade1", "TutDrink", "drink1", "TutBoat") live in
// the preference store and are written when they change; the app flushes them with the rest.
// One per gameplay scene: a later one replaces the earlier as Instance. Every pointer is the
// scene's; any of them may be missing, and what it would have shown is then left out.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/missions/DrawLineToTarget.h"

namespace game {

class TutControl : public engine::Component {
 public:
  static inline TutControl* Instance = nullptr;

  DrawLineToTarget* lineTarget = nullptr;      // scene
  engine::Transform* posUpgrade = nullptr;     // scene
  engine::GameObject* uiUpgrade1 = nullptr;    // scene
  engine::GameObject* uiUpgrade2 = nullptr;    // scene
  engine::Transform* posDrink = nullptr;       // scene
  engine::GameObject* uiDrink1 = nullptr;      // scene
  engine::GameObject* uiDrink2 = nullptr;      // scene
  engine::Transform* posBoat = nullptr;        // scene
  engine::GameObject* uiBoat1 = nullptr;       // scene

  static constexpr const char* kFirstSell = "FirstSell";
  static constexpr const char* kUpgrade1 = "upgrade1";
  static constexpr const char* kTutDrink = "TutDrink";
  static constexpr const char* kDrink1 = "drink1";
  static constexpr const char* kTutBoat = "TutBoat";

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void StartTutUpgrade();
  void InteracUpgrade();
  void EndUpgrade();
  void StartTutDrink();
  void InteracDrink();
  void EndDrink();
  void StartTutBoat();
  void InteracBoat();
  void EndBoat();
  void OffAll();

 private:
  void GuideTo(engine::Transform* spot);
};

}  // namespace game
