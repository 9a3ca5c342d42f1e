/*
 * Holds the desktop key scheme as a constant table and builds the help text from that same table,
 * so the list a player reads covers exactly the keys in it.
 */
#include "engine/input/KeyBindings.h"

#include <array>

namespace engine::input {
namespace {

// A row's index goes into the finger id for its key (kKeyFingerBase + index), so the row for
// Space, index 8, stands for finger 1108.
constexpr std::array kBindings{
    KeyBinding{Key::W, KeyAction::MoveForward, {}, "walk forward (joystick up)"},
    KeyBinding{Key::S, KeyAction::MoveBack, {}, "walk back (joystick down)"},
    KeyBinding{Key::A, KeyAction::MoveLeft, {}, "step left (joystick left)"},
    KeyBinding{Key::D, KeyAction::MoveRight, {}, "step right (joystick right)"},
    KeyBinding{Key::Up, KeyAction::LookUp, {}, "look up (drag up on the free screen)"},
    KeyBinding{Key::Down, KeyAction::LookDown, {}, "look down"},
    KeyBinding{Key::Left, KeyAction::LookLeft, {}, "turn left"},
    KeyBinding{Key::Right, KeyAction::LookRight, {}, "turn right"},
    KeyBinding{Key::Space, KeyAction::HoldControl, "jetPack", "jetpack (hold)"},
    KeyBinding{Key::F, KeyAction::HoldControl, "digButton", "dig (hold)"},
    KeyBinding{Key::B, KeyAction::HoldControl, "breakButton", "break the wall (hold)"},
    KeyBinding{Key::T, KeyAction::HoldControl, "throwButton", "throw the ball in hand"},
    KeyBinding{Key::E, KeyAction::HoldCrosshair, {}, "use what the crosshair points at (tap or hold)"},
    KeyBinding{Key::F1, KeyAction::ToggleHelp, {}, "show or hide this help"},
    KeyBinding{Key::Escape, KeyAction::Quit, {}, "quit"},
};

}  // namespace

std::span<const KeyBinding> DesktopKeyBindings() { return kBindings; }

std::string KeyHelpText() {
  std::string out = "Mouse: left button is a finger (drag to look, click or hold the buttons)\n";
  for (auto& b : kBindings) {
    std::string name(KeyName(b.key));
    // Pads the key name to eight columns so the descriptions line up: "W" gets seven spaces,
    // "Escape" two. A name of eight or more letters still gets one.
    out += name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') + std::string(b.help) + "\n";
  }
  return out;
}

}  // namespace engine::input
