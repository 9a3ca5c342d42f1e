#pragma once
// One cup of the cups game. The component sits on the cup's root, which the shuffle moves over
// the table (the ball, when this cup has it, is a child of the root and moves with it); `objCup`
// is the visible cup under the root, lifted to `transUp` and lowered to `transDown` (both poses
// are children of the root too, so they travel with it). `col` is the visible cup's collider:
// enabled only while a guess is allowed, and a press on it then settles the bet. The scene
// wires the press (a ClickAbleObj on the cup) to OnPressed. Owned by the scene; main thread.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenManager.h"

#include <functional>

namespace game {

class GuessBallControl;

class Cup : public engine::Component {
 public:
  bool isHasBall = false;                     // scene
  engine::Transform* objCup = nullptr;        // scene
  engine::Transform* transUp = nullptr;       // scene
  engine::Transform* transDown = nullptr;     // scene
  float timeAnim = 0.5f;
  engine::physics::Collider* col = nullptr;   // scene
  GuessBallControl* control = nullptr;        // scene

  // Lifts the cup; `act` runs when it is up.
  void Up(std::function<void()> act = {});
  void Down();
  void Enable();
  void Disable();
  bool tappable() const { return col && col->enabled(); }
  // A press on the cup: the guess, when one is allowed.
  void OnPressed();
  // Ends a lift or a lowering at once, at its pose.
  void FinishMoves();

 private:
  void MoveTo(engine::Transform* pose, std::function<void()> act);
  engine::tween::TweenHandle move_, turn_;
};

}  // namespace game
