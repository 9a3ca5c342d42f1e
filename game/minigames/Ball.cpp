/*
 * Lets the player pick up a ball, throw it along the camera's view and score baskets. Interact
 * fixes the ball to the hand and turns off other interaction; ThrowBall releases it through a
 * routine, and BackToPlay gives the controls back. held_ marks the time in the hand and decides
 * whether a throw or a bust has anything to release. Trigger zones return the ball to its rest
 * spot or track a basket in two stages.
 */
#include "game/minigames/Ball.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/flow/FlowManager.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/InteractObjs.h"
#include "game/state/EnergyManager.h"

#include <glm/glm.hpp>

namespace game {

void Ball::Init() {
  if (!ballRb || !startPos || !throwPoint)
    engine::log::Error("ball: {} has no {}; it stays where it is", gameObject()->name,
                       !ballRb ? "body" : !startPos ? "rest spot" : "hand to sit in");
  ToRest();
}

// Does not change the kinematic state, so callers that take the ball from the hand make the body
// dynamic first. Without a body or rest spot only held_ is cleared.
void Ball::ToRest() {
  held_ = false;
  if (!ballRb || !startPos) return;
  transform()->SetParent(nullptr, true);
  ballRb->SetVelocity(glm::vec3(0.f));
  ballRb->SetAngularVelocity(glm::vec3(0.f));
  transform()->SetPosition(startPos->position());
  transform()->SetRotation(startPos->rotation());
}

void Ball::Interact() {
  if (!ballRb || !throwPoint) return;
  // A kinematic body stays with the hand instead of falling out of it under gravity.
  ballRb->SetKinematic(true);
  ballRb->SetVelocity(glm::vec3(0.f));
  ballRb->SetAngularVelocity(glm::vec3(0.f));
  transform()->SetParent(throwPoint, false);
  transform()->SetLocalPosition(glm::vec3(0.f));
  held_ = true;
  if (digger) digger->OnBall();
  if (interactObjs) interactObjs->Off();
  if (btnThrow) btnThrow->SetActive(true);
}

void Ball::ThrowBall() {
  if (!ballRb || !held_) return;
  isScore = isScore2 = false;
  // Cleared before the routine starts, so a second tap on the throw button does nothing.
  held_ = false;
  StartRoutine(Throw());
}

engine::Routine Ball::Throw() {
  glm::vec3 at = transform()->position();
  transform()->SetParent(nullptr, true);
  transform()->SetPosition(at);
  ballRb->SetVelocity(glm::vec3(0.f));
  ballRb->SetAngularVelocity(glm::vec3(0.f));
  ballRb->SetKinematic(false);
  co_await engine::Seconds{0.001f};
  // The crosshair sits at the centre of the view: its ray runs along the camera's forward axis.
  glm::vec3 aim = mainCam ? mainCam->transform()->forward() : transform()->forward();
  auto& rnd = runtime().random;
  glm::vec3 dir = aim + glm::vec3(0, 1, 0) * rnd.Range(0.f, upAmount);
  float len = glm::length(dir);
  // Normalising makes the random lift change only the direction; the strength comes from the
  // impulse range alone. The length test avoids dividing by zero when the lift cancels a
  // straight-down aim.
  dir = len > 0.00001f ? dir / len : glm::vec3(0.f);
  if (sound) sound->PlayThrow();
  ballRb->AddImpulse(dir * rnd.Range(throwForce - 2, throwForce));
  ++throws;
  BackToPlay();
}

void Ball::BackToPlay() {
  if (digger) digger->OffBall();
  if (interactObjs) interactObjs->SetEnabled(true);
  if (btnThrow) btnThrow->SetActive(false);
}

// A bust while the ball is in hand puts it back and restores the controls. ToRest clears held_, so
// this happens once per bust.
void Ball::Update() {
  Interactable::Update();
  if (!held_ || !flow || !flow->isBusted) return;
  if (ballRb) ballRb->SetKinematic(false);
  ToRest();
  BackToPlay();
}

void Ball::OnTriggerEnter(engine::GameObject& other) {
  if (other.tag == kZoneTag) {
    // Read before ToRest, which clears held_.
    const bool wasHeld = held_;
    if (ballRb) ballRb->SetKinematic(false);
    ToRest();
    if (wasHeld) BackToPlay();  // a thrown ball gave the hand back when it left
  } else if (other.tag == kScoreTag) {
    // Entering the end zone first sets isScore2, so a ball coming up from the wrong side cannot
    // arm a basket until ThrowBall resets both flags.
    if (!isScore2) isScore = true;
  } else if (other.tag == kScoreEndTag) {
    if (isScore) {
      if (sound) sound->PlayDunk();
      if (energy) energy->UpdateEnergy(kEnergyPerBasket);
      ++baskets;
      isScore = false;  // one basket a throw, however the ball bounces in the net
    } else {
      isScore2 = true;
    }
  }
}

}  // namespace game
