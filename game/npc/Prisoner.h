#pragma once
// A prisoner of the cell block: he idles at his spot (5 s standing, 5 s push-ups), walks to his
// seat at lunch and back, and trades one upgrade track with the player: when the player comes
// near he walks to his selling spot and holds out the next item; once it is paid for and taken
// he applies the upgrade, saves the track's count and holds out the next one. Only the track
// counts are saved ("update" + track name); the food track is never saved and never runs out.
#include "engine/core/Routine.h"
#include "engine/tween/TweenManager.h"
#include "game/Links.h"
#include "game/npc/NpcBase.h"
#include "game/state/Types.h"

#include <vector>

namespace game {

class MovementController;
class ObjectToBuy;

class Prisoner : public NpcBase, public ILunchGoer {
 public:
  engine::Transform* posLunch = nullptr;  // scene: his seat; its rotation is how he sits
  engine::Transform* posIdle = nullptr;   // scene
  engine::Transform* posSell = nullptr;   // scene
  engine::Transform* posLie = nullptr;    // scene
  // scene, optional: the bench place he slides onto once he reached his seat (the navigation
  // keeps walkers clear of the bench itself); he sits facing as posLunch does.
  engine::Transform* posSeat = nullptr;
  // scene, optional: his lunch tray, a child of his root: carried before him on his way to his
  // seat, set on the table while he eats, hidden the rest of the day. Places local to him.
  engine::Transform* tray = nullptr;
  glm::vec3 trayCarried{0.f, 1.f, 0.32f};
  glm::vec3 trayOnTable{0.f, 0.8f, 0.55f};
  PrisonState currntState = PrisonState::idle;
  std::string pushup = "push";
  std::string sleeping = "sleep";
  std::string sitting = "sit";
  engine::RoutineHandle idleCor;
  UpdateThingsType typeUpdate = UpdateThingsType::none;
  std::vector<ObjectToBuy*> objectToBuys;  // scene: the track's items, by level
  ObjectToBuy* currentObj = nullptr;
  engine::Transform* posCollect = nullptr;  // scene: where the player's bottles fly
  int indexUpdate = 0;

  MovementController* moveControl = nullptr;  // scene: for the shoes track
  engine::Link<IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};

  void SwitchState(PrisonState state);
  void GoToSell();
  void QuitSell();
  void GoToLunch() override { SwitchState(PrisonState::sit); }
  void GoBackRoom() override { SwitchState(PrisonState::idle); }
  bool IsPresent() const override;
  static int GetUpdated(UpdateThingsType t);
  static void Save(UpdateThingsType t, int i);

  void Init() override;
  void OnStopAction() override;
  void OnClaim() override;
  void OnGiveObjMoveDone() override;

 private:
  void ChangeUpdateThings();
  void UpdateThings();
  void HideHeld();
  void SitDown();
  void StopIdle();
  engine::Routine IdleRoutine();
  glm::vec3 standPos_{0.f};  // where he stood before sliding onto the bench
  engine::tween::TweenHandle seatSlide_;
  bool tracksCount() const { return typeUpdate != UpdateThingsType::fill_energy; }
};

}  // namespace game
