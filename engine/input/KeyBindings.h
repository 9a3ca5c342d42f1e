#pragma once
// The desktop keyboard scheme, in one table: every key stands for something a finger does on
// the phone, so the game sees the same touches and the same joystick axes either way.
#include "engine/input/Key.h"

#include <span>
#include <string>
#include <string_view>

namespace engine::input {

enum class KeyAction {
  MoveForward, MoveBack, MoveLeft, MoveRight,  // the joystick's axes
  LookUp, LookDown, LookLeft, LookRight,       // a finger dragging on the free screen
  HoldControl,    // a finger held on the named HUD control while the key is down
  HoldCrosshair,  // a finger held on the crosshair: tap or hold what it points at
  ToggleHelp,
  Quit,
};

struct KeyBinding {
  Key key;
  KeyAction action;
  std::string_view control;  // HoldControl: the control's object name
  std::string_view help;
};

std::span<const KeyBinding> DesktopKeyBindings();
// The table as lines "KEY  what it does", for the help overlay and the README.
std::string KeyHelpText();

}  // namespace engine::input
