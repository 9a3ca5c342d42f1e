#pragma once
// What the navigation layer logs while a piece of a test runs.
#include "engine/core/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace navtest {

template <typename F>
std::vector<std::string> Logged(F&& fn) {
  engine::log::EnableCapture(true);
  engine::log::TakeCaptured();
  fn();
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  return lines;
}

inline int CountSaying(const std::vector<std::string>& lines, std::string_view what) {
  int n = 0;
  for (auto& l : lines) n += l.find(what) != std::string::npos;
  return n;
}
inline bool Says(const std::vector<std::string>& lines, std::string_view what) { return CountSaying(lines, what) > 0; }

}  // namespace navtest
