#pragma once
// The base of every walking character (the guard, the prisoners): it walks the character to a
// point on the navigation mesh and notices the arrival, and it runs the hand-over of an object:
// the character holds it out (the hand-over clip calls ShowGiveObj and HangGiving, which
// freezes the clip), waits until the player takes it (ClaimGiving), lets it fly to the player
// and hears the end of the clip (DoneGiving). Subclasses react through the virtual hooks.
//
// The hooks run inside this component's Update (arrival) or inside the animator's events and
// the flight's tween; a hook may start a new walk or a new hand-over. Without an agent (or off
// the mesh) a walk ends on the next frame where it started, so no routine waits forever.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavAgent.h"

#include <string>

namespace game {

class NpcBase : public engine::Component {
 public:
  engine::nav::NavAgent* agent = nullptr;    // scene
  engine::anim::Animator* animator = nullptr;  // scene
  std::string give = "give";
  std::string walking = "move";
  bool isMoving = false;
  engine::GameObject* giveObj = nullptr;
  glm::vec3 giveObjStartPos{0.f};

  virtual void OnStopAction() {}
  virtual void OnDoneGiveAction() {}
  virtual void OnStartMoveAction() {}
  virtual void HandleUpdate();
  virtual void OnGiveObjMoveDone() {}
  virtual void OnClaim() {}
  virtual void Init() {}

  void MoveToPos(engine::Transform* pos);
  void Stop();
  void Giving();
  void ShowGiveObj();
  void HangGiving();
  void ResetGiveObj();
  void ClaimGiving(engine::Transform* trans);
  void DoneGiving();

  // Turns the character to face as `target` does, over a short moment.
  void TurnTo(const engine::Transform* target);

  void Start() override;
  void Update() override { HandleUpdate(); }
  void OnDestroy() override;

 protected:
  void SetFlag(const std::string& name, bool on) {
    if (animator) animator->SetBool(name, on);
  }
  void SetAnimSpeed(float s) {
    if (animator) animator->speed = s;
  }

 private:
  engine::anim::Animator* listening_ = nullptr;
  engine::anim::Animator::ListenerId ids_[3] = {0, 0, 0};
  glm::vec3 target_{0.f};
};

}  // namespace game
