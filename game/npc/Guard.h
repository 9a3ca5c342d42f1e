#pragma once
// The guard: summoned by the clock, the lunch routines and the knock on the cell door, he walks
// from his post to the cell and inspects it (player inside, no tool in hand, the box over the
// hole, a clean toilet). Anything wrong busts the player with that reason; a clean cell with
// ores on the table gets the door opened and the sale offered; after the sale he hands over
// the takings and leaves, and the next visit is counted down. At lunch he walks to the canteen
// and inspects the cell the same way from there; a knock at lunch brings him over for that look
// (being out of the cell is no offence then) and back to his lunch spot. One look per visit.
//
// While he walks to the cell his state reads Idle (so a knock sends him again); he is
// "gone" (his object inactive) once he is back at his post.
//
// The takings of a sale are owed until the player takes them: kept under a key of our own from
// the sale on, so a game left before they were taken has him bring them to the cell at the next
// start (the money itself was paid at the sale; this is the hand-over the lesson waits for).
#include "game/Links.h"
#include "game/flow/FlowManager.h"
#include "game/npc/NpcBase.h"
#include "game/state/Types.h"

namespace game {

class Guard : public NpcBase, public IGuard {
 public:
  GuardState currentState = GuardState::Idle;
  engine::Transform* posTarget = nullptr;   // scene: the inspection spot before the cell
  engine::Transform* posSpawn = nullptr;    // scene: where he enters and leaves
  engine::Transform* posLunch = nullptr;    // scene
  engine::Transform* Player = nullptr;      // scene
  engine::Transform* posCollect = nullptr;  // scene: his hands, where sold ores fly
  static constexpr const char* kTakingsKey = "uc.guard.takings";  // money of a sale not taken yet
  float damping = 5;
  std::string inspecting = "inspect";  // animation flag while he stands and looks
  engine::Link<FlowManager> flow{this, "flow"};
  engine::Link<ISoundFx> sound{this, "sound"};
  // Away from the cell block until first summoned. Hidden when he starts rather than left
  // inactive in the scene, so that his first summons does not meet a start that resets him.
  bool goneAtStart = false;

  void CallGoBackCheck() override;
  void MoveCheck();
  void CallGoLunch() override;
  void MoveLunch();
  void CallAfterLunch() override;
  void MoveBack(bool isCallBack, bool isClose) override;
  void OnContinue() override;
  void OnSell() override;
  int CheckInSide() const;
  bool CheckOutSide() const;
  bool CheckSell();

  int State() const override { return static_cast<int>(currentState); }
  engine::Transform* CollectPoint() const override { return posCollect; }
  void ClaimGiving(engine::Transform* to) override { NpcBase::ClaimGiving(to); }

  void Init() override;
  void OnStopAction() override;
  void OnStartMoveAction() override;
  void HandleUpdate() override;
  void OnClaim() override;
  void OnDoneGiveAction() override;

 private:
  FlowManager* Flow() const { return flow; }
  // A table worth something: the door opens and the sale is offered. False otherwise.
  bool OfferSale();
  // The visit is over without a sale: home with the next countdown, or back to his lunch spot
  // while lunch lasts (the end of lunch sends him home from there).
  void EndVisit(bool isClose);
  bool lunchChecked_ = false;  // this lunch's look at the cell is done
  bool bringingTakings_ = false;  // on his way to hand over takings owed from before
  void BringTakings();
  void Appear();
  bool InLunchTime() const;
  int MissionIndex() const;
};

}  // namespace game
