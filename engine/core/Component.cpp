/*
 * Turns state changes into lifecycle callbacks. Refresh compares what the component and its object
 * now allow with live_, the state last reported, and calls only what the difference needs, so
 * repeating it without a change does nothing. Routines and delayed calls are handed to the
 * Runtime, started with this component as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

Component::~Component() {
  // Whoever still points here goes back to null instead of dangling.
  for (LinkBase* l : std::vector<LinkBase*>(inbound_)) l->Clear();
}

Transform* Component::transform() const { return owner_ ? &owner_->transform() : nullptr; }
Runtime& Component::runtime() const { return owner_->scene()->runtime(); }
const Time& Component::time() const { return runtime().time; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Without an owner only the flag is kept, as runtime() reads through owner_.
  if (!owner_) return;
  Runtime::CallbackScope scope(runtime());
  Refresh();
  owner_->scene()->Enlist(this);
}

void Component::Refresh() {
  if (!owner_ || !owner_->scene()->activated() || destroying_) {
    // A live component being destroyed still gets its OnDisable, but can no longer be created or
    // enabled.
    if (live_ && destroying_) {
      live_ = false;
      OnDisable();
    }
    return;
  }
  if (!created_ && owner_->activeInHierarchy()) {
    created_ = true;
    OnCreate();
  }
  // OnCreate may have changed the state; look again.
  bool want = created_ && enabled_ && !destroying_ && owner_->activeInHierarchy();
  if (want && !live_) {
    // Set before the callback, so a Refresh from inside OnEnable does not call it again.
    live_ = true;
    OnEnable();
  } else if (!want && live_) {
    live_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine r) { return runtime().StartRoutine(this, std::move(r)); }
void Component::StopRoutine(RoutineHandle h) { runtime().StopRoutine(h); }
void Component::StopAllRoutines() { runtime().StopRoutinesOf(this); }
DelayHandle Component::Invoke(std::function<void()> fn, float seconds, bool unscaled) {
  return runtime().Invoke(this, std::move(fn), seconds, unscaled);
}
void Component::CancelInvoke(DelayHandle h) { runtime().CancelInvoke(h); }

}  // namespace engine
