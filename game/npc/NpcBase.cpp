/*
 * Walks a character to a spot and plays the hand-over of an object, leaving the decisions to hooks
 * that a subclass such as Guard overrides. MoveToPos starts a walk, HandleUpdate watches for
 * arrival and Stop ends it; Giving sets the flag, animator events call back here, and ClaimGiving
 * ends the gesture.
 */
#include "game/npc/NpcBase.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace game {

void NpcBase::Start() {
  if (giveObj) giveObjStartPos = giveObj->transform().localPosition();
  if (animator) {
    // Remembered apart from animator so that OnDestroy removes the ids from the one they were
    // added to.
    listening_ = animator;
    ids_[0] = animator->AddListener("ShowGiveObj", [this] { ShowGiveObj(); });
    ids_[1] = animator->AddListener("HangGiving", [this] { HangGiving(); });
    ids_[2] = animator->AddListener("DoneGiving", [this] { DoneGiving(); });
  }
  Init();
}

void NpcBase::OnDestroy() {
  // The animator may go first when the whole object is destroyed; it drops its listeners then.
  if (listening_ && listening_->gameObject() && !listening_->gameObject()->destroyed())
    for (auto id : ids_) listening_->RemoveListener(id);
  listening_ = nullptr;
}

void NpcBase::MoveToPos(engine::Transform* pos) {
  if (!pos) return;
  SetAnimSpeed(1);
  target_ = pos->position();
  if (agent) {
    agent->updatePosition = true;
    agent->updateRotation = true;
    agent->isStopped = false;
    agent->SetDestination(target_);
  }
  SetFlag(give, false);
  SetFlag(walking, true);
  OnStartMoveAction();
  isMoving = true;
}

void NpcBase::HandleUpdate() {
  if (!isMoving) return;
  if (!agent || !agent->enabled() || !agent->isOnNavMesh()) {
    // Nothing to walk on: the walk ends where it is rather than never.
    Stop();
    return;
  }
  // While a path is still being computed the remaining distance says nothing about arrival, so it
  // is not looked at.
  if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance) Stop();
}

void NpcBase::Stop() {
  // Cleared before OnStopAction, because that hook may start the next walk: Guard's goes through
  // MoveBack to MoveToPos, which sets it again.
  isMoving = false;
  if (agent) {
    agent->ResetPath();
    agent->SetVelocity(glm::vec3(0.f));
  }
  SetFlag(walking, false);
  OnStopAction();
}

void NpcBase::TurnTo(const engine::Transform* target) {
  if (!target) return;
  engine::Transform* t = transform();
  glm::quat end = target->rotation();
  engine::tween::Tweens()
      .Rotate([t] { return t->rotation(); }, [t](glm::quat q) { t->SetRotation(q); }, end, 0.3f)
      .SetOwner(gameObject()->id());
}

void NpcBase::Giving() { SetFlag(give, true); }

void NpcBase::ShowGiveObj() {
  if (giveObj) giveObj->SetActive(true);
}

// Speed 0 holds the pose with the object out until ClaimGiving or MoveToPos sets the speed back to
// 1.
void NpcBase::HangGiving() {
  SetAnimSpeed(0);
  if (giveObj) giveObj->SetActive(true);
}

void NpcBase::ResetGiveObj() {
  if (giveObj) giveObj->transform().SetLocalPosition(giveObjStartPos);
}

void NpcBase::ClaimGiving(engine::Transform* trans) {
  SetAnimSpeed(1);
  SetFlag(give, false);
  engine::GameObject* obj = giveObj;
  if (obj && trans) {
    giveObjStartPos = obj->transform().localPosition();
    engine::Transform* t = &obj->transform();
    glm::vec3 start = giveObjStartPos;
    engine::tween::Tweens()
        .To([t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, trans->position(), 0.5f)
        .SetOwner(obj->id())
        .OnComplete([this, obj, start] {
          obj->SetActive(false);
          obj->transform().SetLocalPosition(start);
          OnGiveObjMoveDone();
        });
  }
  // OnClaim runs at once, while the object is still flying; OnGiveObjMoveDone follows after the
  // 0.5 s tween, or right here when there is no object or destination.
  OnClaim();
  if (!obj || !trans) OnGiveObjMoveDone();
}

void NpcBase::DoneGiving() {
  OnDoneGiveAction();
}

}  // namespace game
