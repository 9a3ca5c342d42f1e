#include "app/lib/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {

std::optional<std::vector<ScriptAction>> ParseInputScript(const std::string& text, const std::string& fileName,
                                                          std::string* error) {
  std::vector<ScriptAction> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  auto fail = [&](const std::string& why) {
    *error = fileName + ":" + std::to_string(n) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++n;
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    auto at = j.find("at");
    if (at == j.end() || !at->is_number() || !std::isfinite(at->get<double>()) || at->get<double>() < 0)
      return fail("\"at\" must be a non-negative number of seconds");
    ScriptAction a;
    a.at = at->get<double>();
    a.line = n;
    int actions = 0;
    for (auto& [key, value] : j.items()) {
      if (key == "at") continue;
      ++actions;
      if (key == "summary" && value == true) {
        a.kind = ScriptAction::Kind::Summary;
      } else if (key == "quit" && value == true) {
        a.kind = ScriptAction::Kind::Quit;
      } else {
        return fail("unknown action \"" + key + "\"");
      }
    }
    if (actions != 1) return fail("a line holds exactly one action besides \"at\"");
    out.push_back(a);
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return out;
}

std::optional<std::vector<ScriptAction>> LoadInputScript(const std::string& path, std::string* error) {
  std::ifstream f(path);
  if (!f) {
    *error = "cannot read input script " + path;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return ParseInputScript(ss.str(), path, error);
}

}  // namespace app
