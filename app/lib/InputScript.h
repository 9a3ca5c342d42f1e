#pragma once
// A scripted player: one JSON object a line, each with "at" (simulated seconds) and one action.
// Blank lines and lines starting with # are ignored. Actions are applied in time order, lines
// with the same time in file order.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ScriptAction {
  enum class Kind { Summary, Quit };
  double at = 0;
  Kind kind = Kind::Summary;
  int line = 0;
};

// Parses the whole file; a malformed line gives nullopt and "FILE:LINE: reason" in *error.
std::optional<std::vector<ScriptAction>> ParseInputScript(const std::string& text, const std::string& fileName,
                                                          std::string* error);
std::optional<std::vector<ScriptAction>> LoadInputScript(const std::string& path, std::string* error);

}  // namespace app
