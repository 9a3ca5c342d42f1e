#pragma once
// ScriptPlayer: plays an input script as a person's fingers and keys would, through Input's
// Inject calls, so the game cannot tell a script from a player. A look drag is a finger that
// goes down on a free point of the screen (not over UI), moves evenly over the duration and
// lifts; a tap on a control is a finger down and up at its centre one frame apart; a hold stays
// down for the duration; a joystick action puts a finger on the stick's knob and pushes it.
//
// Call Apply once per frame, before Runtime::Frame, with the simulated time the coming frame
// starts at. It returns the actions the app itself must carry out (summary, quit, screenshot),
// in script order. A control that is missing or hidden when its action is due is logged and
// skipped; the script goes on.
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptAction.h"

#include <vector>

namespace engine::input {

class ScriptPlayer {
 public:
  static constexpr glm::vec2 kScriptScreen{1280.f, 720.f};

  explicit ScriptPlayer(std::vector<ScriptAction> actions);

  std::vector<ScriptAction> Apply(double now, Input& input, Scene& scene);
  // Nothing left to start and no finger or key still held.
  bool finished() const { return next_ >= actions_.size() && running_.empty(); }

 private:
  struct Gesture {
    ScriptAction action;
    int finger = -1;
    double start = 0;
    double end = 0;
    glm::vec2 from{0.f}, to{0.f};
    bool key = false;
    bool moving = false;  // position follows time from `from` to `to`
    bool moved = false;   // the finger has made its first move (joystick)
  };
  void Start(const ScriptAction& a, double now, Input& input, Scene& scene);
  bool Advance(Gesture& g, double now, Input& input);  // true when done

  std::vector<ScriptAction> actions_;
  size_t next_ = 0;
  std::vector<Gesture> running_;
  int nextFinger_ = kScriptFingerBase;
};

}  // namespace engine::input
