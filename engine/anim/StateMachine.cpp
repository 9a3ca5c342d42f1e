/*
 * Plays one animator controller forward in time: parameters set by name decide which transitions
 * hold, and each step moves the clip clock, fires the events it passes and changes state. Advance
 * drives this, taking transitions without an exit time first and then the earliest one with an
 * exit time, while FireEvents covers the clip time up to each change. States are entered through
 * Enter, which sets state, time and the fresh flag together and moves epoch_ on, so FireEvents can
 * tell that a callback replaced the state it was walking. Without a controller, getters answer
 * their defaults and Advance returns at once.
 */
#include "engine/anim/StateMachine.h"

#include "engine/core/Log.h"

#include <cmath>
#include <limits>

namespace engine::anim {

namespace {
// currentStateName returns a reference, so the empty name it gives when no state is current must
// outlive the call.
const std::string kNone;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

void StateMachine::SetController(std::shared_ptr<const Controller> c) {
  ctrl_ = std::move(c);
  values_.clear();
  warned_.clear();
  current_ = -1;
  ++epoch_;  // a callback that swaps the controller ends the step it was called from
  if (!ctrl_) return;
  // values_ runs parallel to the controller's parameters: the index FindParam gives, and the one
  // stored in a condition, address both.
  for (const ParamDesc& p : ctrl_->parameters()) {
    float v = p.defaultValue;
    if (p.type == ParamType::Bool || p.type == ParamType::Trigger) v = v != 0 ? 1.f : 0.f;
    if (p.type == ParamType::Int) v = std::round(v);
    values_.push_back(v);
  }
  if (ctrl_->defaultState() >= 0) Enter(ctrl_->defaultState(), 0, true);
}

// Gives the index into values_, or -1 after warning. Setters need the exact type; a getter may
// also read a Trigger as a Bool.
int StateMachine::Param(std::string_view name, ParamType want, bool isSet) const {
  int i = ctrl_ ? ctrl_->FindParam(name) : -1;
  ParamType have = i >= 0 ? ctrl_->parameters()[i].type : want;
  bool fits = have == want || (!isSet && want == ParamType::Bool && have == ParamType::Trigger);
  if (i >= 0 && fits) return i;
  // emplace reports true only on the first insertion, which limits the log to one line per name.
  // The set also holds the '#' keys of the step warnings.
  if (warned_.emplace(name).second) {
    const char* label = ctrl_ ? ctrl_->label().c_str() : "animator";
    if (i < 0)
      log::Warn("{}: parameter '{}' does not exist", label, name);
    else
      log::Warn("{}: parameter '{}' is of another type", label, name);
  }
  return -1;
}

void StateMachine::SetBool(std::string_view name, bool v) {
  if (int i = Param(name, ParamType::Bool, true); i >= 0) values_[i] = v ? 1.f : 0.f;
}
void StateMachine::SetFloat(std::string_view name, float v) {
  // A NaN stored here would make every Greater and Less test false, so non-finite values become 0.
  if (int i = Param(name, ParamType::Float, true); i >= 0) values_[i] = std::isfinite(v) ? v : 0.f;
}
void StateMachine::SetInteger(std::string_view name, int v) {
  if (int i = Param(name, ParamType::Int, true); i >= 0) values_[i] = static_cast<float>(v);
}
void StateMachine::SetTrigger(std::string_view name) {
  if (int i = Param(name, ParamType::Trigger, true); i >= 0) values_[i] = 1.f;
}
void StateMachine::ResetTrigger(std::string_view name) {
  if (int i = Param(name, ParamType::Trigger, true); i >= 0) values_[i] = 0.f;
}
bool StateMachine::GetBool(std::string_view name) const {
  int i = Param(name, ParamType::Bool, false);
  return i >= 0 && values_[i] != 0;
}
float StateMachine::GetFloat(std::string_view name) const {
  int i = Param(name, ParamType::Float, false);
  return i >= 0 ? values_[i] : 0.f;
}
int StateMachine::GetInteger(std::string_view name) const {
  int i = Param(name, ParamType::Int, false);
  return i >= 0 ? static_cast<int>(values_[i]) : 0;
}
bool StateMachine::HasParameter(std::string_view name) const {
  return ctrl_ && ctrl_->FindParam(name) >= 0;
}

bool StateMachine::Play(std::string_view state, float normalizedTime) {
  int s = ctrl_ ? ctrl_->FindState(state) : -1;
  if (s < 0) {
    log::Warn("{}: Play: no state '{}'", ctrl_ ? ctrl_->label() : "animator", state);
    return false;
  }
  float nt = std::isfinite(normalizedTime) ? std::max(0.f, normalizedTime) : 0.f;
  // Only a start at 0 counts as fresh. Playing a 2 s clip from 0.5 enters at 1 s, and an event
  // exactly at 1 s is then treated as already passed.
  Enter(s, nt * ctrl_->states()[s].length, nt == 0);
  return true;
}

const std::string& StateMachine::currentStateName() const {
  return current_ >= 0 ? ctrl_->states()[current_].name : kNone;
}

double StateMachine::normalizedTime() const {
  if (current_ < 0) return 0;
  float len = ctrl_->states()[current_].length;
  return len > 0 ? time_ / len : 1.0;
}

float StateMachine::clipTime() const {
  if (current_ < 0) return 0;
  const auto& st = ctrl_->states()[current_];
  if (st.length <= 0) return 0;
  // time_ keeps growing across loops, so 2.5 s into a 1 s loop reads as 0.5 here.
  if (st.loop) return static_cast<float>(std::fmod(time_, static_cast<double>(st.length)));
  return static_cast<float>(std::min(time_, static_cast<double>(st.length)));
}

// `fresh` means that events lying exactly at `time` have not fired yet, so the next step must
// include them.
void StateMachine::Enter(int state, double time, bool fresh) {
  current_ = state;
  time_ = time;
  fresh_ = fresh;
  ++epoch_;
}

// All conditions must pass, and an empty list holds. Triggers are only read here, so one that is
// waiting for an exit time stays set until Take spends it.
bool StateMachine::Holds(const Controller::Transition& t) const {
  for (const auto& c : t.conditions) {
    float v = values_[c.param];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        // The threshold is rounded before the compare: 1.6 matches the integer 2.
        ok = static_cast<int>(v) == static_cast<int>(std::round(c.threshold));
        break;
      case ConditionMode::NotEqual:
        ok = static_cast<int>(v) != static_cast<int>(std::round(c.threshold));
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void StateMachine::Take(const Controller::Transition& t) {
  // A trigger is spent by the transition it lets through, so it passes exactly one.
  for (const auto& c : t.conditions)
    if (ctrl_->parameters()[c.param].type == ParamType::Trigger) values_[c.param] = 0;
  Enter(t.to, 0, true);
}

// The first match wins, any-state transitions before the state's own.
const Controller::Transition* StateMachine::ReadyWithoutExitTime() const {
  for (const auto* list : {&ctrl_->anyStateTransitions(), &ctrl_->states()[current_].transitions})
    for (const auto& t : *list) {
      if (t.hasExitTime || !Holds(t)) continue;
      // Without this skip, an any-state transition would restart its own target again and again
      // for as long as its conditions hold.
      if (list == &ctrl_->anyStateTransitions() && t.to == current_) continue;
      return &t;
    }
  return nullptr;
}

// Finds the earliest moment, on the current state's clock, at which an exit-time transition may
// leave, judged by the parameters as they are now. With none, it returns null and `at` is
// infinity.
const Controller::Transition* StateMachine::NextExit(double& at) const {
  const auto& st = ctrl_->states()[current_];
  const Controller::Transition* best = nullptr;
  at = kInf;
  for (const auto* list : {&ctrl_->anyStateTransitions(), &st.transitions})
    for (const auto& t : *list) {
      if (!t.hasExitTime || !Holds(t)) continue;
      if (list == &ctrl_->anyStateTransitions() && t.to == current_) continue;
      double when;
      // A pose has no length to wait for, so it can leave at once.
      if (st.length <= 0) {
        when = time_;
      } else if (st.loop && t.exitTime < 1) {
        // On a loop an early exit time comes round again each cycle: wait for the next one.
        double nt = time_ / st.length;
        // With length 2, exit time 0.25 and time_ 3, nt is 1.5 and k is 1; 1.25 has passed, so k
        // becomes 2 and the exit falls at 4.5.
        double k = std::floor(nt);
        if (k + t.exitTime < nt) k += 1;
        when = (k + t.exitTime) * st.length;
      } else {
        // An exit point already passed means now. With length 2 and exit time 1.5 the exit is at
        // 3, but from time 5 it is at 5.
        when = std::max(time_, static_cast<double>(t.exitTime) * st.length);
      }
      // The strict compare keeps the first listed transition when two fall at the same time.
      if (when < at) {
        at = when;
        best = &t;
      }
    }
  return best;
}

bool StateMachine::FireEvents(double from, double to, const EventFn& onEvent) {
  // Held so a callback that swaps the controller cannot free the state walked here.
  std::shared_ptr<const Controller> keep = ctrl_;
  const auto& st = keep->states()[current_];
  if (st.events.empty() || !onEvent) return true;
  bool inclusive = fresh_;
  double len = st.length;
  long long k0 = 0, k1 = 0;
  if (st.loop) {
    // On a loop, events repeat at k * len + e.time. Going from 1.5 to 4.5 with length 2 visits k 0
    // to 2, so an event at 0 fires at 2 and 4, and one at 1 fires at 3.
    k0 = static_cast<long long>(std::floor(from / len));
    k1 = static_cast<long long>(std::floor(to / len));
    if (k1 - k0 > kMaxLoopsPerStep) {
      if (warned_.emplace("#loops:" + st.name).second)
        log::Warn(
            "{}: one step spans more than {} loops of state '{}'; earlier loops' events dropped",
            ctrl_->label(), kMaxLoopsPerStep, st.name);
      // Replay begins at the start of the first loop kept, inclusive so that its events at 0 fire
      // too.
      k0 = k1 - kMaxLoopsPerStep;
      from = static_cast<double>(k0) * len;
      inclusive = true;
    }
  }
  unsigned epoch = epoch_;
  bool stop = false;
  double stopAt = 0;
  for (long long k = k0; k <= k1; ++k) {
    double base = static_cast<double>(k) * len;
    for (const EventDesc& e : st.events) {
      double at = base + e.time;
      // Breaking out relies on the events being sorted by time.
      if (at > to) break;
      if (at < from || (at == from && !inclusive)) continue;
      // After a stop request, the remaining events of this loop at that same instant still fire;
      // later ones wait for another step.
      if (stop && at > stopAt) break;
      bool goOn = onEvent(e.name);
      // time_ now belongs to the state the callback entered, so it must not be overwritten below.
      if (epoch_ != epoch) return false;  // the callback played another state
      if (!goOn && !stop) {
        stop = true;
        stopAt = at;
      }
    }
    if (stop) break;
  }
  if (stop) {
    time_ = stopAt;
    // Events at stopAt have fired, so the next step must start just after them.
    fresh_ = false;
    return false;
  }
  return true;
}

void StateMachine::Advance(float dt, const EventFn& onEvent) {
  if (current_ < 0) return;
  // Negative and non-finite steps become 0, but the loop still runs, so a transition that is ready
  // is taken even in a step of no length.
  double left = (dt > 0 && std::isfinite(dt)) ? dt : 0.0;
  for (int switches = 0; switches <= kMaxSwitchesPerStep; ++switches) {
    if (const auto* t = ReadyWithoutExitTime()) {
      Take(*t);
      continue;
    }
    const auto& st = ctrl_->states()[current_];
    double rate = st.speed * (st.speedParam >= 0 ? values_[st.speedParam] : 1.f);
    // Written as a negated test so that NaN, like a negative rate, freezes the clip.
    if (!(rate > 0)) rate = 0;
    double exitAt;
    const auto* exit = NextExit(exitAt);
    double end = time_ + left * rate;
    bool exits = exit && exitAt <= end;
    if (exits) end = exitAt;
    // Events up to and including the exit moment fire before the state is left. A false return
    // means the time or state is already settled and the rest of the step is dropped.
    if (!FireEvents(time_, end, onEvent)) return;
    if (!exits) {
      time_ = end;
      fresh_ = false;
      return;
    }
    // Time left over goes to the next state. With 1 s left, rate 2 and an exit 1 s of clip ahead,
    // 0.5 s is spent and 0.5 s carries on.
    if (rate > 0) left = std::max(0.0, left - (exitAt - time_) / rate);
    Take(*exit);
  }
  if (warned_.emplace("#switches").second)
    log::Warn("{}: more than {} state changes in one step, stopped in '{}'", ctrl_->label(),
              kMaxSwitchesPerStep, currentStateName());
}

// Interpolates linearly between neighbouring keys and holds the first or last value outside them;
// the keys must be sorted.
glm::vec3 SampleTrack(const TrackDesc& track, float t) {
  const auto& k = track.keys;
  if (k.empty()) return glm::vec3(0.f);
  if (t <= k.front().time) return k.front().value;
  if (t >= k.back().time) return k.back().value;
  size_t i = 1;
  while (k[i].time < t) ++i;
  const TrackKey& a = k[i - 1];
  const TrackKey& b = k[i];
  float span = b.time - a.time;
  // For keys at 1 and 3 and t 1.5, f is 0.25, a quarter of the way from a to b.
  float f = span > 0 ? (t - a.time) / span : 1.f;
  return a.value + (b.value - a.value) * f;
}

}  // namespace engine::anim
