#pragma once
// The playback state of one animator: parameter values, the current state and its time. Pure:
// no scene, no clock; the owner advances it with a time step and is told of every clip event
// passed, in time order. The Animator component wraps it; tests drive it directly.
#include "engine/anim/Controller.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::anim {

class StateMachine {
 public:
  // Called for each event passed; returning false ends the step at that event's time (the other
  // events of the same instant still fire). Calling Play from here also ends the step.
  using EventFn = std::function<bool(const std::string& event)>;

  // Longest run of loops of one clip whose events are replayed in a single step; a step that
  // spans more (a hitch over a very short looping clip) fires the events of the last ones only.
  static constexpr int kMaxLoopsPerStep = 64;
  // A step that changes state more often than this stops there; it means transitions chase each
  // other (A -> B -> A ...) on the same conditions.
  static constexpr int kMaxSwitchesPerStep = 16;

  StateMachine() = default;
  explicit StateMachine(std::shared_ptr<const Controller> c) { SetController(std::move(c)); }

  // Resets parameters to their defaults and enters the default state.
  void SetController(std::shared_ptr<const Controller> c);
  const Controller* controller() const { return ctrl_.get(); }

  // `dt` is in seconds of the animator's own time (its speed already applied); the current
  // state's speed (and speed parameter) scale it further. Negative steps do nothing.
  void Advance(float dt, const EventFn& onEvent = {});

  // Unknown names and a parameter of another type are logged once per name and ignored;
  // getters then answer false / 0.
  void SetBool(std::string_view name, bool v);
  void SetFloat(std::string_view name, float v);
  void SetInteger(std::string_view name, int v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;  // bools and triggers
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Enters `state` at once at `normalizedTime` (0: from the start, its events at 0 fire on the
  // next step). Unknown names are logged and change nothing.
  bool Play(std::string_view state, float normalizedTime = 0);

  int currentState() const { return current_; }
  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const { return currentStateName() == name; }
  // Seconds of clip time since the state was entered; grows past the clip's length (a looping
  // clip wraps in clipTime(), a one-shot one holds its last pose).
  double stateTime() const { return time_; }
  // stateTime / length: the integer part counts completed loops. A zero-length clip reads 1.
  double normalizedTime() const;
  float clipTime() const;

 private:
  enum class Verdict { Done, Continue, Aborted };
  int Param(std::string_view name, ParamType want, bool isSet) const;
  bool Holds(const Controller::Transition& t) const;
  void Take(const Controller::Transition& t);
  void Enter(int state, double time, bool fresh);
  const Controller::Transition* ReadyWithoutExitTime() const;
  const Controller::Transition* NextExit(double& at) const;
  // Fires the events in (from, to] (or [from, to] on a fresh entry). Returns false when the step
  // must end: then time_ already holds where it stopped.
  bool FireEvents(double from, double to, const EventFn& onEvent);

  std::shared_ptr<const Controller> ctrl_;
  std::vector<float> values_;
  int current_ = -1;
  double time_ = 0;
  bool fresh_ = false;
  unsigned epoch_ = 0;  // moves on at every state entry, so a callback's Play is noticed
  mutable std::set<std::string, std::less<>> warned_;
};

// The value of a track at clip time `t`.
glm::vec3 SampleTrack(const TrackDesc& track, float t);

}  // namespace engine::anim
