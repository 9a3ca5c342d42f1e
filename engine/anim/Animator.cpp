/*
 * Plays an object's animation: each Update scales the frame's time by `speed`, lets the state
 * machine advance by it, then writes the tracks of the state it ended in through the bound
 * setters. The machine reports clip events back through Dispatch, which calls the listeners.
 * Listeners and bindings can change while their callbacks run, so removed listeners are only
 * marked until dispatch ends, and a version count tells ApplyTracks when its cached binding
 * pointers are out of date.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine::anim {

namespace {
// Gives parameters() something to return by reference while no controller is set.
const std::vector<ParamDesc> kNoParams;
}

const std::vector<ParamDesc>& Animator::parameters() const {
  return controller() ? controller()->parameters() : kNoParams;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
  return machine_.Play(state, normalizedTime);
}

Animator::ListenerId Animator::AddListener(std::string event, std::function<void()> fn) {
  Listener l;
  l.id = nextId_++;
  l.event = std::move(event);
  l.fn = std::move(fn);
  listeners_.push_back(std::move(l));
  return listeners_.back().id;
}

// An interface listener hears every event whatever its name. It gets an id too, but the caller
// removes it by pointer.
void Animator::AddListener(AnimationEventListener* target) {
  if (!target) return;
  Listener l;
  l.id = nextId_++;
  l.target = target;
  listeners_.push_back(std::move(l));
}

// The mark silences the listener at once, even for the event being dispatched, while the indices
// Dispatch walks stay valid.
void Animator::RemoveListener(ListenerId id) {
  for (auto& l : listeners_)
    if (l.id == id) l.removed = true;
  Compact();
}

void Animator::RemoveListener(AnimationEventListener* target) {
  for (auto& l : listeners_)
    if (l.target == target) l.removed = true;
  Compact();
}

void Animator::Compact() {
  if (dispatching_) return;
  std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
}

// The whole Binding is replaced, so a float setter also drops a vec3 setter bound under the same
// name.
void Animator::BindFloat(std::string target, std::function<void(float)> set) {
  ++bindingsVersion_;
  bindings_[std::move(target)] = Binding{std::move(set), {}};
}

void Animator::BindVec3(std::string target, std::function<void(const glm::vec3&)> set) {
  ++bindingsVersion_;
  bindings_[std::move(target)] = Binding{{}, std::move(set)};
}

void Animator::BindTransform(std::string target, GameObject* object, TransformProperty property) {
  if (!object) {
    // An earlier binding of this name stays in place.
    log::Warn("Animator::BindTransform: no object for track '{}'", target);
    return;
  }
  ObjectHandle h = object->handle();
  BindVec3(std::move(target), [h, property](const glm::vec3& v) {
    Runtime* rt = Runtime::current();
    GameObject* o = rt ? rt->Resolve(h) : nullptr;
    if (!o) return;
    Transform& t = o->transform();
    switch (property) {
      case TransformProperty::LocalPosition: t.SetLocalPosition(v); break;
      case TransformProperty::LocalEulerAngles: t.SetLocalEulerAngles(v); break;
      case TransformProperty::LocalScale: t.SetLocalScale(v); break;
    }
  });
}

void Animator::Unbind(const std::string& target) {
  // resolved_ may still point at the entry erased below; the new version makes ApplyTracks look
  // its bindings up again before using one.
  ++bindingsVersion_;
  bindings_.erase(target);
}

// Returns false when the listeners left `speed` at another value than they found, which tells
// Advance to end the step here.
bool Animator::Dispatch(const std::string& event) {
  float speedBefore = speed;
  bool heard = false;
  ++dispatching_;
  // Listeners added by a callback sit past `n` and hear only later events.
  size_t n = listeners_.size();
  for (size_t i = 0; i < n; ++i) {
    if (listeners_[i].removed) continue;
    if (listeners_[i].target) {
      heard = true;
      listeners_[i].target->OnAnimationEvent(event);
    } else if (listeners_[i].event == event) {
      heard = true;
      auto fn = listeners_[i].fn;  // the callback may add listeners and move the vector
      if (fn) fn();
    }
  }
  --dispatching_;
  Compact();
  // emplace succeeds once per name, so an event nobody hears is logged once per animator and not
  // on every loop.
  if (!heard && warned_.emplace(event).second)
    log::Info("animation event '{}' on '{}' has no receiver", event,
              gameObject() ? gameObject()->name : std::string("?"));
  return speed == speedBefore;
}

void Animator::ApplyTracks() {
  const Controller* c = controller();
  if (!c || machine_.currentState() < 0) return;
  const auto& st = c->states()[machine_.currentState()];
  if (st.tracks.empty()) return;
  float t = machine_.clipTime();
  for (size_t i = 0; i < st.tracks.size(); ++i) {
    const TrackDesc& tr = st.tracks[i];
    // A setter may bind or unbind: look again whenever that happened.
    if (resolvedTracks_ != &st.tracks || resolvedVersion_ != bindingsVersion_) {
      resolved_.clear();
      for (const TrackDesc& each : st.tracks) {
        auto it = bindings_.find(each.target);
        // Unbound tracks get a null entry, so index i means the same track in resolved_ and
        // st.tracks.
        resolved_.push_back(it != bindings_.end() ? &it->second : nullptr);
      }
      // The address of the track list stands for the state: entering another state changes it and
      // forces a new lookup.
      resolvedTracks_ = &st.tracks;
      resolvedVersion_ = bindingsVersion_;
    }
    Binding* b = resolved_[i];
    // The setter must be of the track's kind; a vec3 track with only a float setter counts as
    // unbound.
    bool fits = b && (tr.kind == TrackKind::Float ? bool(b->f) : bool(b->v));
    if (!fits) {
      if (warned_.emplace("#track:" + tr.target).second)
        log::Warn("{}: no {} setter bound for track '{}'", c->label(),
                  tr.kind == TrackKind::Float ? "float" : "vec3", tr.target);
      continue;
    }
    glm::vec3 v = SampleTrack(tr, t);
    if (tr.kind == TrackKind::Float)
      b->f(v.x);
    else
      b->v(v);
  }
}

void Animator::Step(float dt) {
  if (stepping_) {
    log::Warn("Animator::Step called from inside an animation event, ignored");
    return;
  }
  // Stays set through ApplyTracks, so a Step from inside a setter is refused as well.
  stepping_ = true;
  // Negative, NaN and infinite speeds count as 0, so time never runs backwards: a dt of 0.02
  // advances 0.01 at speed 0.5 and nothing at -1. The tracks are still written when time stands
  // still.
  float s = std::isfinite(speed) && speed > 0 ? speed : 0.f;
  machine_.Advance(dt * s, [this](const std::string& e) { return Dispatch(e); });
  ApplyTracks();
  stepping_ = false;
}

void Animator::Update() {
  const Time& t = time();
  Step(updateMode == UpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace engine::anim
