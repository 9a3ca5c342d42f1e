#pragma once
// Animators: a small state machine per object, built from data (AnimatorData.h), with named
// bool/float/int/trigger parameters, clips that fire named events at set times (a strike's
// impact, a hand-over's hang) and property tracks that drive a float or a vec3 (a tool's
// swing) through setters the owner binds.
//
// Ownership: a Controller is immutable and shared; each Animator owns its StateMachine, its
// listeners and its bindings. Listeners and setters must outlive their registration or be
// removed (the object that registers them usually owns both).
//
// Timing: Update advances by the frame's scaled time (UpdateMode::UnscaledTime: real time)
// times `speed`. Within a step, in order: transitions, clip events in time order (each exactly
// once per pass of its time, also when a long frame jumps over it; a looping clip fires again
// every loop), then the tracks of the state the step ends in are written. Event callbacks run
// inside Update: a callback that changes `speed` or calls Play ends the step at its event (the
// rest of the frame's time is dropped), so "freeze here" works even across a long frame.
// Not allowed: calling Step or Update from inside an event callback (it is logged and ignored).
#include "engine/anim/AnimatorData.h"
#include "engine/anim/Controller.h"
#include "engine/anim/StateMachine.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::anim {

// For a component that takes all of an animator's events through one entry point.
class AnimationEventListener {
 public:
  virtual ~AnimationEventListener() = default;
  virtual void OnAnimationEvent(const std::string& event) = 0;
};

enum class UpdateMode { Normal, UnscaledTime };
enum class TransformProperty { LocalPosition, LocalEulerAngles, LocalScale };

class Animator : public Component {
 public:
  using ListenerId = uint64_t;

  Animator() = default;
  explicit Animator(std::shared_ptr<const Controller> c) : machine_(std::move(c)) {}

  void SetController(std::shared_ptr<const Controller> c) {
    machine_.SetController(std::move(c));
    ++bindingsVersion_;
  }
  const Controller* controller() const { return machine_.controller(); }

  float speed = 1;  // 0 freezes the animation where it stands
  UpdateMode updateMode = UpdateMode::Normal;

  void SetBool(std::string_view n, bool v) { machine_.SetBool(n, v); }
  void SetFloat(std::string_view n, float v) { machine_.SetFloat(n, v); }
  void SetInteger(std::string_view n, int v) { machine_.SetInteger(n, v); }
  void SetTrigger(std::string_view n) { machine_.SetTrigger(n); }
  void ResetTrigger(std::string_view n) { machine_.ResetTrigger(n); }
  bool GetBool(std::string_view n) const { return machine_.GetBool(n); }
  float GetFloat(std::string_view n) const { return machine_.GetFloat(n); }
  int GetInteger(std::string_view n) const { return machine_.GetInteger(n); }
  const std::vector<ParamDesc>& parameters() const;

  bool Play(std::string_view state, float normalizedTime = 0);
  const std::string& currentStateName() const { return machine_.currentStateName(); }
  bool IsInState(std::string_view s) const { return machine_.IsInState(s); }
  double normalizedTime() const { return machine_.normalizedTime(); }

  // `fn` runs each time the named event fires. Several may share a name; they run in the order
  // added. Adding or removing during a callback is allowed and takes effect for the next event.
  ListenerId AddListener(std::string event, std::function<void()> fn);
  void AddListener(AnimationEventListener* l);
  void RemoveListener(ListenerId id);
  void RemoveListener(AnimationEventListener* l);

  // Setters for the tracks whose target has this name; a later bind replaces an earlier one.
  void BindFloat(std::string target, std::function<void(float)> set);
  void BindVec3(std::string target, std::function<void(const glm::vec3&)> set);
  // A vec3 track written to a property of `object`'s transform (a tool's swing). The object is
  // looked up by handle each time, so one destroyed meanwhile is skipped.
  void BindTransform(std::string target, GameObject* object, TransformProperty property);
  void Unbind(const std::string& target);

  // Advances by `dt` seconds before `speed` is applied; Update calls it with the frame's time.
  void Step(float dt);
  void Update() override;

  StateMachine& machine() { return machine_; }
  const StateMachine& machine() const { return machine_; }

 private:
  struct Listener {
    ListenerId id = 0;
    std::string event;  // empty for an interface listener
    std::function<void()> fn;
    AnimationEventListener* target = nullptr;
    bool removed = false;
  };
  struct Binding {
    std::function<void(float)> f;
    std::function<void(const glm::vec3&)> v;
  };
  bool Dispatch(const std::string& event);
  void ApplyTracks();
  void Compact();

  StateMachine machine_;
  std::vector<Listener> listeners_;
  std::unordered_map<std::string, Binding> bindings_;
  // The bindings of the current state's tracks, looked up once rather than per track per frame;
  // looked up again when a binding, the controller or the state changes.
  std::vector<Binding*> resolved_;
  const void* resolvedTracks_ = nullptr;
  uint64_t bindingsVersion_ = 0;
  uint64_t resolvedVersion_ = ~uint64_t{0};
  std::set<std::string, std::less<>> warned_;
  ListenerId nextId_ = 1;
  int dispatching_ = 0;
  bool stepping_ = false;
};

}  // namespace engine::anim
