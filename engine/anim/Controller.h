#pragma once
// A validated, immutable animator controller: the states, parameters and transitions of a
// ControllerDesc resolved to indices. Build it once per kind of thing (a tool, a prisoner) and
// share it between the animators that play it; it holds no playback state.
#include "engine/anim/AnimatorData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::anim {

class Controller {
 public:
  struct Condition {
    int param = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
  };
  struct Transition {
    int to = -1;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
  };
  struct State {
    std::string name;
    float length = 0;  // 0: a pose; normalized time is 1 at once
    bool loop = false;
    std::vector<EventDesc> events;  // sorted by time, clamped to [0, length]
    std::vector<TrackDesc> tracks;  // keys sorted by time, none empty
    float speed = 1;
    int speedParam = -1;  // a Float parameter, or -1
    std::vector<Transition> transitions;
  };

  // Never fails: a state, parameter, transition or condition that cannot be used is logged
  // (prefixed with `label`) and dropped, and values out of range are clamped. A desc with no
  // states gives a controller whose animators stand still.
  static std::shared_ptr<const Controller> Build(const ControllerDesc& desc,
                                                 std::string_view label = "animator");

  const std::vector<ParamDesc>& parameters() const { return params_; }
  const std::vector<State>& states() const { return states_; }
  // Tried before the current state's own transitions.
  const std::vector<Transition>& anyStateTransitions() const { return any_; }
  int defaultState() const { return default_; }  // -1 when there are no states
  int FindState(std::string_view name) const;
  int FindParam(std::string_view name) const;
  const std::string& label() const { return label_; }

 private:
  std::string label_;
  std::vector<ParamDesc> params_;
  std::vector<State> states_;
  std::vector<Transition> any_;
  int default_ = -1;
};

}  // namespace engine::anim
