/*
 * Plays timed actions as gestures. Each Apply first advances the gestures in progress, then starts
 * the actions that have come due and returns those the app must carry out. Start works out where a
 * finger goes down and where it ends up; Advance takes it there over later calls and lifts it.
 * Both reach the game through Input's queue, so their effect shows in the next Input phase.
 */
#include "engine/input/ScriptPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace engine::input {
namespace {
// Slack for simulated time that is added up from frame steps: ten steps of 0.1 come to slightly
// less than 1.0, and without the slack an action due at 1.0 would start a frame late.
constexpr double kEps = 1e-9;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {
  // next_ walks the list once, so it has to be in time order; the stable sort keeps actions with
  // equal times in script order.
  std::stable_sort(actions_.begin(), actions_.end(), [](auto& a, auto& b) { return a.at < b.at; });
}

std::vector<ScriptAction> ScriptPlayer::Apply(double now, Input& input, Scene& scene) {
  // Gestures already running move on before new ones start, so a finger started now is first
  // seen down for a whole frame.
  std::erase_if(running_, [&](Gesture& g) { return Advance(g, now, input); });
  std::vector<ScriptAction> forApp;
  for (; next_ < actions_.size() && actions_[next_].at <= now + kEps; ++next_) {
    const ScriptAction& a = actions_[next_];
    switch (a.kind) {
      case ScriptAction::Kind::Summary:
      case ScriptAction::Kind::Quit:
      case ScriptAction::Kind::Screenshot: forApp.push_back(a); break;
      default: Start(a, now, input, scene); break;
    }
  }
  return forApp;
}

void ScriptPlayer::Start(const ScriptAction& a, double now, Input& input, Scene& scene) {
  Gesture g;
  g.action = a;
  g.start = now;
  g.end = now + std::max(0.0, a.duration);
  // A scripted drag of 200 pixels becomes 300 on a 1920x1080 screen.
  glm::vec2 scale = input.screenSize() / kScriptScreen;
  switch (a.kind) {
    case ScriptAction::Kind::Key: {
      auto key = ParseKey(a.name);
      if (!key) {
        log::Warn("input script line {}: no key named \"{}\"", a.line, a.name);
        return;
      }
      g.key = true;
      input.InjectKey(*key, true);
      running_.push_back(g);
      return;
    }
    case ScriptAction::Kind::Joystick: {
      ui::Joystick* stick = nullptr;
      for (ui::Joystick* j : ui::Joystick::All())
        if (j->gameObject()->scene() == &scene && !j->held()) {
          stick = j;
          break;
        }
      if (!stick) {
        log::Warn("input script line {}: no free joystick on screen", a.line);
        return;
      }
      g.from = stick->BaseCenter();
      g.to = stick->ScreenPointFor(glm::clamp(a.vec, glm::vec2(-1.f), glm::vec2(1.f)));
      break;
    }
    case ScriptAction::Kind::Look: {
      glm::vec2 travel = a.vec * scale;
      auto p = input.FreeScreenPoint(scene.runtime(), travel);
      if (!p) {
        log::Warn("input script line {}: no free screen to drag on", a.line);
        return;
      }
      g.from = *p;
      g.to = *p + travel;
      g.moving = true;
      break;
    }
    case ScriptAction::Kind::Touch: g.from = g.to = a.vec * scale; break;
    case ScriptAction::Kind::Tap:
    case ScriptAction::Kind::Hold: {
      GameObject* control = ui::FindControl(scene, a.name);
      if (!control) {
        log::Warn("input script line {}: no control named \"{}\"", a.line, a.name);
        return;
      }
      if (!ui::IsControlReachable(*control)) {
        log::Warn("input script line {}: control \"{}\" is hidden or covered", a.line, a.name);
        return;
      }
      g.from = g.to = control->GetComponent<ui::RectWidget>()->ScreenRect().center();
      // With its end set to its start, the tap is over at the next Apply, which lifts the finger
      // one call after it went down.
      if (a.kind == ScriptAction::Kind::Tap) g.end = now;
      break;
    }
    default: return;
  }
  g.finger = nextFinger_++;
  input.InjectFingerDown(g.finger, g.from);
  running_.push_back(g);
}

bool ScriptPlayer::Advance(Gesture& g, double now, Input& input) {
  bool over = now + kEps >= g.end;
  if (g.key) {
    // Start keeps a key gesture only once its name has parsed, so this lookup finds the key again.
    if (over) input.InjectKey(*ParseKey(g.action.name), false);
    return over;
  }
  if (over) {
    input.InjectFingerUp(g.finger, g.to);
    return true;
  }
  if (g.moving) {
    double span = g.end - g.start;
    // A drag from 1.0 s to 3.0 s is a quarter done at 1.5 s, so with 300 pixels of travel the
    // finger is 75 from its start.
    float f = span > 0 ? static_cast<float>(std::clamp((now - g.start) / span, 0.0, 1.0)) : 1.f;
    input.InjectFingerMove(g.finger, g.from + (g.to - g.from) * f);
  } else if (!g.moved && g.to != g.from) {
    // A joystick finger goes down on the stick's centre and is pushed in one move on a later call,
    // so the stick is grabbed before it is tilted. Touches and holds start and end at one point
    // and stay put.
    g.moved = true;
    input.InjectFingerMove(g.finger, g.to);
  }
  return false;
}

}  // namespace engine::input
