#pragma once
// The water bottles the player pays with, held in view: Give raises the bottle holder, sends
// the paid bottles one by one to the prisoner's collect point, calls `onDone` once the last one
// has left (0.5 s + 0.1 s per bottle of `waters`, whatever the price) and lowers the holder out
// of sight again.
//
// The scene owns the holder and the bottles; this component lives on an object that stays
// active (the holder itself is switched off between payments). `onDone` is the purchase's
// follow-up: a second Give during a payment first finishes the running one at once and calls
// its `onDone`. Only the scene closing mid-payment drops it (with a log line), since what it
// would reach may already be gone. The collect point may vanish meanwhile; bottles then stay.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"

#include <functional>
#include <vector>

namespace game {

class WaterToGive : public engine::Component {
 public:
  std::vector<engine::GameObject*> waters;  // scene: the bottles, in order
  engine::GameObject* holder = nullptr;     // scene: what rises into view; null: this object

  static constexpr float kHiddenY = -1.f;
  static constexpr float kShownY = -0.5f;
  static constexpr float kMoveSeconds = 0.5f;
  static constexpr float kFlightSeconds = 0.25f;
  static constexpr float kBetweenBottles = 0.1f;

  void Give(int price, engine::Transform* posCollect, std::function<void()> onDone);
  bool busy() const { return static_cast<bool>(pending_) || running_; }

  void OnDisable() override;

 private:
  struct Rest {
    glm::vec3 position;
    glm::vec3 scale;
  };
  engine::GameObject* Holder() { return holder ? holder : gameObject(); }
  engine::Routine Fly(engine::ObjectHandle posCollect);
  void Finish();  // ends a running payment at once
  void Restore(size_t i);

  std::vector<Rest> rest_;  // each bottle's pose in the holder, taken before its first flight
  std::vector<engine::tween::TweenHandle> tweens_;
  std::function<void()> pending_;
  engine::RoutineHandle routine_;
  bool running_ = false;
};

}  // namespace game
