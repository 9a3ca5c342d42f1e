#pragma once
// The keys the game knows, by name ("W", "Space", "F1"), the same names scripts use.
#include <optional>
#include <string_view>

namespace engine::input {

enum class Key : int {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Tab, Backspace, Up, Down, Left, Right, LeftShift, LeftCtrl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

std::string_view KeyName(Key k);
// Case-insensitive; nullopt for an unknown name.
std::optional<Key> ParseKey(std::string_view name);

}  // namespace engine::input
