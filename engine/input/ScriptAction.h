#pragma once
// One line of an input script (parsed by the app's InputScript): what happens, at which
// simulated second, for how long. Positions and drags are in pixels of a 1280x720 screen and
// are scaled to the real one when played.
#include <glm/glm.hpp>

#include <string>

namespace engine::input {

struct ScriptAction {
  enum class Kind {
    Summary,     // the app prints its summary line
    Quit,        // the app stops
    Joystick,    // vec: axes -1..1 (y forward), held for `duration`
    Look,        // vec: drag in pixels over `duration`, on the free screen
    Touch,       // vec: a point, held for `duration`
    Tap,         // name: a control, pressed and released
    Hold,        // name: a control, held for `duration`
    Key,         // name: a key name, held for `duration`
    Screenshot,  // name: a PNG file the app writes
  };
  double at = 0;
  Kind kind = Kind::Summary;
  int line = 0;
  double duration = 0;
  glm::vec2 vec{0.f};
  std::string name;
};

}  // namespace engine::input
