/*
 * Moves the player's capsule from joystick, gravity and jetpack, and drives crouching, footsteps,
 * head bob and the depth label. Each Update first settles _verticalVelocity, then spends it in a
 * single Move together with the walking speed; the later steps work from the result. Bob offsets
 * gather in m_HeadMovement and are added to the camera once at the end. Run speed and jetpack
 * force are read from the preferences in Start and written back whenever an upgrade changes them.
 */
#include "game/player/MovementController.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/missions/MissionManager.h"
#include "game/state/Param.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace game {

void MovementController::OnCreate() {
  m_CharacterController = gameObject()->GetComponent<engine::physics::CharacterController>();
  // A camera set in the scene wins; otherwise the first direct child with "Camera" in its name is
  // taken.
  if (!m_Camera)
    for (engine::Transform* c : transform()->children())
      if (c->gameObject()->name.find("Camera") != std::string::npos) {
        m_Camera = c;
        break;
      }
}

void MovementController::Start() {
  if (jetPack) {
    jetPack->onHold.AddListener([this] { Jetpack(); });
    jetPack->onHoldEnd.AddListener([this] { UnJetpack(); });
  }
  m_WalkBob.SetUp();
  m_IdleBob.SetUp();
  m_RunSpeed = engine::Prefs().GetFloat(Param::speed, m_RunSpeed);
  // The jetpack levels bought in earlier games: the stored force, or the editor's when none is.
  float force = engine::Prefs().GetFloat(Param::jetpackForce, jetpackForce);
  // A zero, negative or non-finite force would cancel, reverse or corrupt the lift, so the current
  // value is kept instead.
  if (std::isfinite(force) && force > 0)
    jetpackForce = force;
  else
    engine::log::Warn("movement: saved jetpackForce {} is not a positive number; using {}", force, jetpackForce);
  depth = 0;
  lastDepth = 0;
  ShowDepth();
}

bool MovementController::CapsuleOn() const { return m_CharacterController && m_CharacterController->enabled(); }

// Vertical speed is left out, so falling or rising does not count as walking.
float MovementController::m_MovementVelocity() const {
  if (!m_CharacterController) return 0;
  glm::vec3 v = m_CharacterController->velocity();
  return std::sqrt(v.x * v.x + v.z * v.z);
}

glm::vec2 MovementController::Input_Movement() const {
  return m_Joystick ? glm::vec2(m_Joystick->Horizontal(), m_Joystick->Vertical()) : glm::vec2(0.f);
}

// Both vertical handlers must run before Handle_InputMovement, which applies their velocity in
// this same frame.
void MovementController::Update() {
  Handle_Jetpack();
  Handle_AirMovement();
  Handle_InputMovement();
  Handle_Crouch();
  Handle_Step();
  UpdateWalkBob();
  if (m_Camera) m_Camera->SetLocalPosition(m_Camera->localPosition() + m_HeadMovement);
  m_HeadMovement = glm::vec3(0.f);
}

// The lift is set, not added, so holding the button gives a steady rise. m_Gravity must be
// negative for the root to be real: with -9.8 and a run speed of 5 it is sqrt(19.6), about 4.43,
// times the force.
void MovementController::Handle_Jetpack() {
  // The force scales the lift: the editor's 1 is the bare lift, each upgrade level adds its share.
  if (CapsuleOn() && Input_Jetpack) _verticalVelocity = std::sqrt(m_Gravity * (m_RunSpeed / 5.f * -2.f)) * jetpackForce;
}

void MovementController::Handle_AirMovement() {
  // Gravity is skipped while the jetpack is held, or it would eat into the lift just set.
  if (!CapsuleOn() || Input_Jetpack) return;
  float dt = time().deltaTime;
  if (m_CharacterController->isGrounded()) {
    _fallTimeoutDelta = FallTimeout;
    // Drops the speed gathered in a fall but keeps a slight downward push, which holds the body
    // against the ground.
    if (_verticalVelocity < 0) _verticalVelocity = -2;
    if (_jumpTimeoutDelta >= 0) _jumpTimeoutDelta -= dt;
  } else {
    _jumpTimeoutDelta = JumpTimeout;
    if (_fallTimeoutDelta >= 0) _fallTimeoutDelta -= dt;
  }
  if (_verticalVelocity < _terminalVelocity) _verticalVelocity += m_Gravity * dt;
}

void MovementController::Handle_InputMovement() {
  if (!CapsuleOn()) return;
  float dt = time().deltaTime;
  glm::vec2 in = Input_Movement();
  float target = glm::dot(in, in) < 1e-10f ? 0.f : m_RunSpeed;
  float current = m_MovementVelocity();
  // Within 0.1 of the target the speed snaps to it, so 4.95 becomes 5. Outside that band it closes
  // a share of the gap: from 0 toward 5 at full stick, a share of 0.1 gives 0.5. The clamp keeps a
  // long frame from overshooting.
  if (current < target - 0.1f || current > target + 0.1f) {
    float s = current + (glm::length(in) * target - current) * std::clamp(dt * SpeedChangeRate, 0.f, 1.f);
    _speed = static_cast<float>(engine::fmt2::RoundHalfEven(s * 1000.0) / 1000.0);
  } else {
    _speed = target;
  }
  engine::Transform* body = transform();
  glm::vec3 move = (in.y * body->forward() + in.x * body->right()) * _speed * dt;
  move.y += _verticalVelocity * dt;
  // The distance is measured from the real positions around Move, so pushing against a wall earns
  // no progress for the drag_move mission.
  glm::vec3 before = body->position();
  m_CharacterController->Move(move);
  glm::vec3 after = body->position();
  float moved = std::hypot(after.x - before.x, after.z - before.z);
  if (moved > 0) {
    _movedSinceCheck += moved;
    if (_movedSinceCheck >= metersPerCheck) {
      if (MissionManager::instance) MissionManager::instance->Check(missionType::drag_move);
      _movedSinceCheck = 0;
    }
  }
}

void MovementController::CrouchTransition(float v) {
  m_CrouchTimeElapse = std::clamp(m_CrouchTimeElapse + v, 0.f, m_CrouchDelay);
  float f = m_CrouchDelay > 0 ? std::clamp(m_CrouchTimeElapse / m_CrouchDelay, 0.f, 1.f) : (v > 0 ? 1.f : 0.f);
  if (m_CharacterController) {
    float h = m_StandHeight + f * (m_CrouchHeight - m_StandHeight);
    m_CharacterController->SetHeight(h);
    m_CharacterController->SetCenter({0, h * 0.5f, 0});
  }
  if (m_Camera) {
      glm::vec3 p = m_Camera->localPosition();
      m_Camera->SetLocalPosition({p.x, m_CamStandY + f * (m_CamCrouchY - m_CamStandY), p.z});
    }
}

void MovementController::Handle_Crouch() {
  if (!m_CharacterController) return;
  float dt = time().deltaTime;
  if (Input_Crouch) {
    if (m_CharacterController->height() != m_CrouchHeight) CrouchTransition(dt);
  } else if (m_CharacterController->height() != m_StandHeight) {
    CrouchTransition(-dt);
  }
}

void MovementController::Handle_Step() {
  // OnStep still holds the previous frame's result here, since UpdateWalkBob runs after this
  // method.
  if (!CapsuleOn() || !m_CharacterController->isGrounded() || m_FootStepSounds <= 0 || !m_WalkBob.OnStep) return;
  int i = runtime().random.Range(0, m_FootStepSounds);
  if (sound) sound->PlayFootstep(i);
}

void MovementController::UpdateWalkBob() {
  float dt = time().deltaTime;
  float s = m_MovementVelocity();
  if (s > 0 || !m_WalkBob.BackToOriginalPosition)
    m_HeadMovement += m_WalkBob.UpdateBobValue(s > 0 ? s : m_WalkSpeed, m_WalkBob.BobRange, dt);
  else
    m_HeadMovement += m_IdleBob.UpdateBobValue(1, m_IdleBob.BobRange, dt);
}

std::string DepthLabel(float depth) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1fm", static_cast<double>(depth));
  // A few millimetres below the ground round to nothing, not to "-0.0m".
  if (std::string_view(buf) == "-0.0m") return "0.0m";
  return buf;
}

void MovementController::ShowDepth() {
  if (heightText) heightText->text = DepthLabel(depth);
}

// depth is zero or negative while deepest is positive: 3.2 m below groundHeight gives -3.2 and at
// least 3.2. Above the ground depth stays 0, and the label is rewritten only on a change.
void MovementController::CalculateDepth() {
  depth = std::min(transform()->position().y - groundHeight, 0.f);
  deepest = std::max(deepest, -depth);
  if (depth != lastDepth) {
    ShowDepth();
    lastDepth = depth;
  }
}

// Only raises the flag; the lift itself is applied by Handle_Jetpack on each Update until
// UnJetpack.
void MovementController::Jetpack() {
  if (Rope) Rope->SetActive(true);
  Input_Jetpack = true;
}

void MovementController::UnJetpack() {
  if (Rope) Rope->SetActive(false);
  Input_Jetpack = false;
}

void MovementController::SetActiveJetPack(bool isEnable) {
  // A hidden button never reports its release: hiding it ends the jetpack, or the body would
  // go on rising with nobody holding anything.
  if (!isEnable) UnJetpack();
  if (jetPack) jetPack->gameObject()->SetActive(isEnable);
}

bool MovementController::IsKinematic() const { return !CapsuleOn(); }
void MovementController::SetKinematic() {
  if (m_CharacterController) m_CharacterController->SetEnabled(false);
}
void MovementController::UnsetKinematic() {
  if (m_CharacterController) m_CharacterController->SetEnabled(true);
}

// The capsule is off while the transform is moved, and comes back on only if it was on before, so
// a frozen player stays frozen. Clearing the vertical speed keeps an old fall from carrying over.
// A null pos still resets the state but leaves the body where it is.
void MovementController::OnRespawn(engine::Transform* pos) {
  bool wasOn = CapsuleOn();
  SetKinematic();
  if (pos) {
    transform()->SetPosition(pos->position());
    transform()->SetRotation(pos->rotation());
  }
  _jumpTimeoutDelta = 0;
  _verticalVelocity = -2;
  _fallTimeoutDelta = FallTimeout;
  m_HeadMovement = glm::vec3(0.f);
  if (Rope) Rope->SetActive(false);
  Input_Crouch = false;
  Input_Jetpack = false;
  SetActiveJetPack(false);
  if (m_CharacterController && pos) m_CharacterController->Teleport(pos->position());
  if (wasOn) UnsetKinematic();
}

void MovementController::UpdateRunSpeed(float f) {
  m_RunSpeed = f;
  engine::Prefs().SetFloat(Param::speed, f);
}

// p is a percentage of the current force, so upgrades compound: 1 with two steps of 10 becomes
// 1.1, then 1.21. The total is saved, so Start restores it without replaying the steps.
void MovementController::UpdateJetpackForce(float p) {
  jetpackForce = jetpackForce + jetpackForce * p / 100.f;
  engine::Prefs().SetFloat(Param::jetpackForce, jetpackForce);
}

}  // namespace game
