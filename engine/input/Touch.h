#pragma once
// One finger on the screen as the game reads it, whatever made it: a real touch, the mouse's
// left button, a key that stands for a finger, or a script. Screen pixels, origin top-left.
#include <glm/glm.hpp>

#include <string_view>

namespace engine::input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.f};
  glm::vec2 deltaPosition{0.f};  // since the previous frame; 0 on Began
};

// Finger ids by source, in separate ranges so two sources never share an id: touch-screen
// fingers take the lowest free id from 0 up, as a phone numbers them.
inline constexpr int kMouseFingerId = 1000;
inline constexpr int kKeyLookFingerId = 1001;
inline constexpr int kKeyFingerBase = 1100;     // + index of the key binding
inline constexpr int kScriptFingerBase = 2000;  // + running number of the script gesture

constexpr std::string_view PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

}  // namespace engine::input
