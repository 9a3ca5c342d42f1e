#pragma once
// A scripted player: one JSON object a line, each with "at" (simulated seconds) and one action.
// Blank lines and lines starting with # are ignored. Actions are applied in time order, lines
// with the same time in file order. engine::input::ScriptPlayer plays the input actions.
//
//   {"at":S,"summary":true}            print the summary line
//   {"at":S,"quit":true}               stop
//   {"at":S,"joystick":[X,Y],"for":D}  push the on-screen stick (axes -1..1, Y forward)
//   {"at":S,"look":[DX,DY],"for":D}    drag DX,DY pixels on the free screen over D seconds
//   {"at":S,"touch":[X,Y],"for":D}     a finger at X,Y for D seconds
//   {"at":S,"tap":"NAME"}              tap the HUD control of that object name
//   {"at":S,"hold":"NAME","for":D}     hold it for D seconds
//   {"at":S,"key":"W","for":D}         hold a key (names as engine/input/Key.h)
//   {"at":S,"screenshot":"FILE.png"}   write a screenshot
// Pixels are those of a 1280x720 screen, scaled to the real one.
#include "engine/input/ScriptAction.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

using ScriptAction = engine::input::ScriptAction;

// Parses the whole file; a malformed line gives nullopt and "FILE:LINE: reason" in *error.
std::optional<std::vector<ScriptAction>> ParseInputScript(const std::string& text, const std::string& fileName,
                                                          std::string* error);
std::optional<std::vector<ScriptAction>> LoadInputScript(const std::string& path, std::string* error);

}  // namespace app
