#pragma once
// The ball of the canteen's hoop. It rests at `startPos` until the player uses it through the
// interaction ray; then it sits in the hand (kinematic, under `throwPoint`), the tools are put
// away, the interaction ray is off and the throw button shows. The throw button lets it fly
// along the crosshair's ray, tilted up by a random amount, with a random impulse just under
// `throwForce`. Every random draw is the run's one generator.
//
// The hoop is three trigger volumes, told apart by tag, each contact tested in this order:
// "ballZone" (out of play: back to rest, tools and ray back), "ballScore" (through the rim from
// above) and "ballScoreEnd" (under the rim). A throw scores only when it reaches the lower
// volume after the upper one; one that reaches the lower volume first (from below) is spoiled
// and cannot score until the next throw. A basket plays the dunk and raises the maximum energy
// by 2, with no limit.
//
// Busted with the ball in hand, the player loses it: it is back on its rack.
//
// Every scene reference is set by the builder and owned by the scene; a missing body, start
// spot or hand is one error line when the ball starts, and the ball then stays where it is.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"

namespace game {

class EnergyManager;
class FlowManager;
class InteractObjs;
class PlayerDigger;

class Ball : public Interactable {
 public:
  static constexpr const char* kZoneTag = "ballZone";
  static constexpr const char* kScoreTag = "ballScore";
  static constexpr const char* kScoreEndTag = "ballScoreEnd";
  static constexpr int kEnergyPerBasket = 2;

  engine::physics::Rigidbody* ballRb = nullptr;                // scene
  engine::physics::SphereCollider* sphereCollider = nullptr;   // scene
  engine::Transform* throwPoint = nullptr;                     // scene: the hand, under the camera
  float throwForce = 10;
  float upAmount = 0.5f;
  engine::Transform* startPos = nullptr;                       // scene: where it rests
  engine::GameObject* btnThrow = nullptr;                      // scene: the HUD's throw button
  engine::render::Camera* mainCam = nullptr;                   // scene: aims the throw
  bool isScore = false;   // through the rim from above on this throw
  bool isScore2 = false;  // reached under the rim first: this throw cannot score

  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<EnergyManager> energy{this, "energy"};
  engine::Link<PlayerDigger> digger{this, "digger"};
  engine::Link<InteractObjs> interactObjs{this, "interactObjs"};
  engine::Link<FlowManager> flow{this, "flow"};  // a bust takes the ball out of the hand

  int baskets = 0;   // this run, for the summary
  int throws = 0;    // this run
  bool held() const { return held_; }

  Ball() {
    useLabel = "TAKE";
    timeHold = 1;
  }

  void Init() override;
  void Interact() override;
  void ThrowBall();
  void OnTriggerEnter(engine::GameObject& other) override;
  void Update() override;

 private:
  engine::Routine Throw();
  void ToRest();
  void BackToPlay();  // tools and the interaction ray back, the throw button hidden
  bool held_ = false;
};

}  // namespace game
