#pragma once
// Puts a TweenManager into the frame: tweens advance in the frame's tween step, after routines,
// on the frame's scaled and unscaled time, and an object's tweens die with it (tweens created
// with SetOwner(object id)). The system owns its manager; while it exists, Tweens() reaches it.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

class TweenSystem final : public FrameSystem {
 public:
  TweenSystem() : previous_(current_) { current_ = &manager_; }
  ~TweenSystem() override { current_ = previous_; }
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  void OnPhase(FramePhase p, Runtime& rt) override {
    if (p == FramePhase::Tweens) manager_.Update(rt.time.deltaTime, rt.time.unscaledDeltaTime);
  }
  void OnObjectDestroyed(GameObject& o) override { manager_.KillOwner(o.id()); }

  TweenManager& manager() { return manager_; }
  static TweenManager* current() { return current_; }

 private:
  static inline TweenManager* current_ = nullptr;
  TweenManager manager_;
  TweenManager* previous_;
};

// The frame's tween manager. Without a TweenSystem a process-wide spare one is used, which
// nothing advances: tweens made there never run (a test that forgot the system sees that).
inline TweenManager& Tweens() {
  static TweenManager spare;
  TweenManager* m = TweenSystem::current();
  return m ? *m : spare;
}

}  // namespace engine::tween
