#pragma once
// The player's body: walking by the joystick (or the keys that feed it), gravity, crouching
// (forced inside tunnels), the jetpack that lifts the body while its button is held, the head bob
// and footsteps, and the depth read-out. It moves the body's character controller; while that is
// switched off (a respawn, a scripted view) nothing here moves it. Other components switch this
// one off to take the body over (treadmill, cups game, view turns).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/player/HeadBob.h"
#include "ui/ButtonHold.h"

#include <string>

namespace game {

// The depth read-out: metres below the ground with one decimal ("-1.3m"), "0.0m" at the surface.
std::string DepthLabel(float depth);

class MovementController : public engine::Component {
 public:
  bool Input_Crouch = false;
  bool Input_Jetpack = false;
  engine::ui::Joystick* m_Joystick = nullptr;  // scene, may be absent
  ButtonHold* jetPack = nullptr;               // scene
  float m_WalkSpeed = 1;
  float m_RunSpeed = 3;
  float m_CrouchDelay = 0.5f;
  float m_CrouchHeight = 1;
  float m_StandHeight = 1.8f;
  float jetpackForce = 1;
  float m_Gravity = -10;
  int m_FootStepSounds = 0;  // how many footstep sounds the body has
  HeadBob m_WalkBob;
  HeadBob m_IdleBob;
  engine::GameObject* Rope = nullptr;                        // scene, may be absent
  engine::Transform* m_Camera = nullptr;                     // the first camera among the children
  engine::physics::CharacterController* m_CharacterController = nullptr;
  glm::vec3 m_HeadMovement{0.f};
  float m_CrouchTimeElapse = 0;
  float _verticalVelocity = 0;
  float _terminalVelocity = 53;
  float _jumpTimeoutDelta = 0;
  float _fallTimeoutDelta = 0;
  float FallTimeout = 0.15f;
  float JumpTimeout = 0.3f;
  float groundHeight = 0;
  engine::ui::Text* heightText = nullptr;  // scene
  float depth = 0;
  float lastDepth = 0;
  float deepest = 0;  // metres below the ground the feet have been this run, as a positive number
  float metersPerCheck = 1;
  float _movedSinceCheck = 0;
  float m_CamStandY = 1.6f;
  float m_CamCrouchY = 1.1f;
  float _speed = 0;
  float SpeedChangeRate = 10;

  // Links.
  engine::Link<ISoundFx> sound{this, "sound"};

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override { CalculateDepth(); }

  float m_MovementVelocity() const;
  glm::vec2 Input_Movement() const;
  bool m_IsWalking() const { return m_MovementVelocity() > 0; }

  void OnRespawn(engine::Transform* pos);
  bool IsKinematic() const;
  void SetKinematic();
  void UnsetKinematic();
  void SetActiveJetPack(bool isEnable);
  void Jetpack();
  void UnJetpack();
  void InputCrouch() { Input_Crouch = !Input_Crouch; }
  void UpdateRunSpeed(float f);
  void UpdateJetpackForce(float p);

 private:
  void Handle_Jetpack();
  void Handle_AirMovement();
  void Handle_InputMovement();
  void Handle_Crouch();
  void Handle_Step();
  void UpdateWalkBob();
  void CalculateDepth();
  void CrouchTransition(float v);
  void ShowDepth();
  bool CapsuleOn() const;
};

}  // namespace game
