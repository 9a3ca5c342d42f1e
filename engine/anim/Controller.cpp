/*
 * Turns a ControllerDesc into a checked Controller in which states and parameters are referred to
 * by index instead of by name. Build works in a fixed order, parameters, states, transitions and
 * then the default state, because each stage looks up names the earlier ones accepted. Bad entries
 * are logged and dropped or repaired, so one mistake doesn't reject the whole controller.
 */
#include "engine/anim/Controller.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine::anim {

namespace {

// Equality is limited to ints; a float parameter can only be tested with Greater or Less.
bool ModeFits(ConditionMode mode, ParamType type) {
  switch (mode) {
    case ConditionMode::If:
    case ConditionMode::IfNot:
      return type == ParamType::Bool || type == ParamType::Trigger;
    case ConditionMode::Greater:
    case ConditionMode::Less:
      return type == ParamType::Float || type == ParamType::Int;
    case ConditionMode::Equals:
    case ConditionMode::NotEqual:
      return type == ParamType::Int;
  }
  return false;
}

}  // namespace

// Returns -1 for an unknown name. During Build it sees only the states accepted so far, which is
// how repeats are caught.
int Controller::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int Controller::FindParam(std::string_view name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Never returns null: an empty description gives a controller without states.
std::shared_ptr<const Controller> Controller::Build(const ControllerDesc& desc,
                                                    std::string_view label) {
  auto c = std::make_shared<Controller>();
  c->label_ = std::string(label);
  const char* lb = c->label_.c_str();

  for (const ParamDesc& p : desc.parameters) {
    // The first parameter of a name wins; later ones are dropped.
    if (p.name.empty() || c->FindParam(p.name) >= 0) {
      log::Warn("{}: parameter '{}' is empty or repeated, ignored", lb, p.name);
      continue;
    }
    c->params_.push_back(p);
  }

  for (const StateDesc& s : desc.states) {
    // kAnyState is refused because a transition from that name means every state, so such a state
    // could not be named as a source.
    if (s.name.empty() || s.name == kAnyState || c->FindState(s.name) >= 0) {
      log::Warn("{}: state '{}' is empty, reserved or repeated, ignored", lb, s.name);
      continue;
    }
    State st;
    st.name = s.name;
    st.length = s.clip.length;
    // Written as a negated comparison so that NaN fails it too; isfinite catches infinity.
    if (!(st.length >= 0) || !std::isfinite(st.length)) {
      log::Warn("{}: state '{}' has clip length {}, using 0", lb, s.name, s.clip.length);
      st.length = 0;
    }
    // A looping state therefore always has a length above 0.
    st.loop = s.clip.loop && st.length > 0;
    for (EventDesc e : s.clip.events) {
      // In a clip of length 2, an event at 2.5 moves to 2, one at -1 to 0 and a NaN one to 0. NaN
      // differs from any number, so that repair is logged as well.
      float t = std::isfinite(e.time) ? std::clamp(e.time, 0.f, st.length) : 0.f;
      if (t != e.time)
        log::Warn("{}: event '{}' of state '{}' at {} lies outside the clip, moved to {}", lb,
                  e.name, s.name, e.time, t);
      e.time = t;
      st.events.push_back(std::move(e));
    }
    // Sorted after the clamping, which can change the order. Stable, so events at the same time
    // keep the order of the data.
    std::stable_sort(st.events.begin(), st.events.end(),
                     [](const EventDesc& a, const EventDesc& b) { return a.time < b.time; });
    for (TrackDesc t : s.clip.tracks) {
      if (t.keys.empty() || t.target.empty()) {
        log::Warn("{}: a track of state '{}' has no keys or no target, ignored", lb, s.name);
        continue;
      }
      std::stable_sort(t.keys.begin(), t.keys.end(),
                       [](const TrackKey& a, const TrackKey& b) { return a.time < b.time; });
      st.tracks.push_back(std::move(t));
    }
    // Negative speeds pass unchanged; only NaN and infinity become 1, without a log line.
    st.speed = std::isfinite(s.speed) ? s.speed : 1.f;
    if (!s.speedParameter.empty()) {
      int p = c->FindParam(s.speedParameter);
      if (p >= 0 && c->params_[p].type == ParamType::Float)
        st.speedParam = p;
      else
        log::Warn("{}: speed parameter '{}' of state '{}' is not a float parameter, ignored", lb,
                  s.speedParameter, s.name);
    }
    c->states_.push_back(std::move(st));
  }

  for (const TransitionDesc& t : desc.transitions) {
    bool fromAny = t.from == kAnyState;
    // For Any, -1 is not an error, which is why the check below also looks at fromAny.
    int from = fromAny ? -1 : c->FindState(t.from);
    Transition tr;
    tr.to = c->FindState(t.to);
    if ((!fromAny && from < 0) || tr.to < 0) {
      log::Warn("{}: transition '{}' -> '{}' names an unknown state, ignored", lb, t.from, t.to);
      continue;
    }
    bool ok = true;
    for (const ConditionDesc& cd : t.conditions) {
      int p = c->FindParam(cd.parameter);
      // A single bad condition drops the whole transition; leaving out just that condition would
      // let the transition fire more easily than the data says.
      if (p < 0 || !ModeFits(cd.mode, c->params_[p].type)) {
        log::Warn("{}: transition '{}' -> '{}' tests unknown or unfit parameter '{}', ignored", lb,
                  t.from, t.to, cd.parameter);
        ok = false;
        break;
      }
      tr.conditions.push_back({p, cd.mode, cd.threshold});
    }
    if (!ok) continue;
    tr.hasExitTime = t.hasExitTime;
    // There is no upper limit: 1.5 stays 1.5, while -0.5 becomes 0.
    tr.exitTime = std::isfinite(t.exitTime) ? std::max(0.f, t.exitTime) : 1.f;
    if (fromAny && tr.conditions.empty() && !tr.hasExitTime) {
      // It would hold in every state on every step and pin the machine to one state.
      log::Warn("{}: transition Any -> '{}' has no condition, ignored", lb, t.to);
      continue;
    }
    (fromAny ? c->any_ : c->states_[from].transitions).push_back(std::move(tr));
  }

  // Without states no index would be valid, so default_ is left as constructed.
  if (!c->states_.empty()) {
    c->default_ = desc.defaultState.empty() ? 0 : c->FindState(desc.defaultState);
    if (c->default_ < 0) {
      log::Warn("{}: default state '{}' is unknown, using '{}'", lb, desc.defaultState,
                c->states_[0].name);
      c->default_ = 0;
    }
  }
  return c;
}

}  // namespace engine::anim
