/*
 * Turns keys into their script names and back through one table indexed by the enum's value, so
 * both directions agree.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace engine::input {
namespace {

// The order must follow enum Key entry for entry: Key::Num0 has the value 26 and has to find "0"
// at index 26. A name left out here would still compile, shifting the later names and leaving the
// last one empty.
constexpr std::array<std::string_view, kKeyCount> kNames{
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Up", "Down", "Left", "Right", "LeftShift", "LeftCtrl",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string_view KeyName(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? kNames[i] : std::string_view("?");
}

std::optional<Key> ParseKey(std::string_view name) {
  for (int i = 0; i < kKeyCount; ++i)
    if (SameIgnoringCase(kNames[i], name)) return static_cast<Key>(i);
  return std::nullopt;
}

}  // namespace engine::input
