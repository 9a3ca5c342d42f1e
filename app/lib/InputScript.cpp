/*
 * Turns a script into a list of actions sorted by time, and refuses the whole script at its first
 * bad line. LoadInputScript checks the path and reads a bounded amount of text, which
 * ParseInputScript takes line by line, using the kForms table to find the action and ReadAction to
 * check its value. The helpers return a reason on failure and nullopt on success, the reverse of
 * the two public functions, where nullopt means refusal.
 */
#include "app/lib/InputScript.h"

#include "engine/input/Key.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace app {
namespace {

using Kind = ScriptAction::Kind;
using nlohmann::json;

constexpr double kMaxSeconds = 1e7;     // longer than any run; keeps "at + for" finite
constexpr double kMaxDragPixels = 1e5;  // a drag many screens long is already a typo
// A script of a whole day of play is a few thousand lines of a hundred characters.
constexpr std::size_t kMaxLineBytes = 4096;
// 4 << 20 is 4,194,304 bytes.
constexpr std::size_t kMaxScriptBytes = 4 << 20;

// The type is tested first because get<double> throws on a string or an array.
bool FiniteNumber(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A pair [A,B] of numbers within [lo,hi]; the reason on failure.
std::optional<std::string> ReadPair(const json& v, const std::string& key, double lo, double hi, glm::vec2* out) {
  // The size test must come before v[0] and v[1]: indexing a const array past its end is not
  // checked.
  if (!v.is_array() || v.size() != 2 || !FiniteNumber(v[0]) || !FiniteNumber(v[1]))
    return "\"" + key + "\" must be an array of two numbers";
  double a = v[0].get<double>(), b = v[1].get<double>();
  // Both ends are allowed: with -1..1, [1,-1] passes and [1.01,0] does not.
  if (a < lo || a > hi || b < lo || b > hi) {
    // A stream prints the limits as -1..1, where std::to_string would give -1.000000.
    std::ostringstream s;
    s << "\"" << key << "\" values must lie within " << lo << ".." << hi;
    return s.str();
  }
  *out = glm::vec2(static_cast<float>(a), static_cast<float>(b));
  return std::nullopt;
}

// One row per action: its member name, its kind, and whether "for" is required. Where needsFor is
// false, "for" is refused rather than ignored.
struct ActionForm {
  const char* key;
  Kind kind;
  bool needsFor;
};
// A new action needs a row here and a case in ReadAction; with the row alone it ends in "unknown
// action".
constexpr ActionForm kForms[] = {
    {"summary", Kind::Summary, false}, {"quit", Kind::Quit, false},   {"joystick", Kind::Joystick, true},
    {"look", Kind::Look, true},        {"touch", Kind::Touch, true},  {"tap", Kind::Tap, false},
    {"hold", Kind::Hold, true},        {"key", Kind::Key, true},      {"screenshot", Kind::Screenshot, false},
};

// Fills the action from its member; the reason on failure.
std::optional<std::string> ReadAction(const ActionForm& form, const json& v, ScriptAction* a) {
  std::string key = form.key;
  switch (form.kind) {
    case Kind::Summary:
    case Kind::Quit:
      // JSON values of different types compare unequal, so 1 and "true" are refused along with
      // false.
      if (v != true) return "\"" + key + "\" takes true";
      return std::nullopt;
    case Kind::Joystick: return ReadPair(v, key, -1, 1, &a->vec);
    case Kind::Look: return ReadPair(v, key, -kMaxDragPixels, kMaxDragPixels, &a->vec);
    case Kind::Touch: {
      if (!v.is_array() || v.size() != 2 || !FiniteNumber(v[0]) || !FiniteNumber(v[1]))
        return "\"touch\" must be an array of two numbers";
      double x = v[0].get<double>(), y = v[1].get<double>();
      // The two axes have different limits, which ReadPair's single lo..hi cannot express. The far
      // edges count as on the screen, so [1280,720] passes.
      if (x < 0 || x > 1280 || y < 0 || y > 720) return "\"touch\" must lie on the 1280x720 screen";
      a->vec = glm::vec2(static_cast<float>(x), static_cast<float>(y));
      return std::nullopt;
    }
    case Kind::Tap:
    case Kind::Hold:
      // No scene is consulted here, so a misspelt control name still passes; only an empty one is
      // refused.
      if (!v.is_string() || v.get<std::string>().empty()) return "\"" + key + "\" takes a control name";
      a->name = v.get<std::string>();
      return std::nullopt;
    case Kind::Key:
      if (!v.is_string()) return "\"key\" takes a key name";
      // Parsed just to refuse an unknown key before the run starts; the action keeps the name as
      // text.
      if (!engine::input::ParseKey(v.get<std::string>())) return "unknown key \"" + v.get<std::string>() + "\"";
      a->name = v.get<std::string>();
      return std::nullopt;
    case Kind::Screenshot: {
      if (!v.is_string()) return "\"screenshot\" takes a file name";
      std::string f = v.get<std::string>();
      // The size test keeps size() - 4 from wrapping below zero and asks for at least one
      // character before the extension: "a.png" passes, ".png" does not.
      if (f.size() < 5 || f.substr(f.size() - 4) != ".png") return "\"screenshot\" takes a file name ending in .png";
      a->name = f;
      return std::nullopt;
    }
  }
  return "unknown action";
}

}  // namespace

std::optional<std::vector<ScriptAction>> ParseInputScript(const std::string& text, const std::string& fileName,
                                                          std::string* error) {
  std::vector<ScriptAction> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  // Captures n by reference, so the message names the line being read at the moment of failure.
  auto fail = [&](const std::string& why) {
    *error = fileName + ":" + std::to_string(n) + ": " + why;
    return std::nullopt;
  };
  if (text.size() > kMaxScriptBytes) {
    *error = fileName + ": longer than " + std::to_string(kMaxScriptBytes) + " bytes";
    return std::nullopt;
  }
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number matches the one an editor
    // shows.
    ++n;
    if (line.size() > kMaxLineBytes) return fail("longer than " + std::to_string(kMaxLineBytes) + " characters");
    // getline leaves the \r of a CRLF ending in place; listing it here lets such a blank line
    // count as blank.
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    // The false turns exceptions off: bad JSON comes back as a discarded value, tested on the next
    // line.
    auto j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    auto at = j.find("at");
    if (at == j.end() || !FiniteNumber(*at) || at->get<double>() < 0 || at->get<double>() > kMaxSeconds)
      return fail("\"at\" must be a non-negative number of seconds");
    ScriptAction a;
    a.at = at->get<double>();
    a.line = n;
    const ActionForm* form = nullptr;
    int actions = 0;
    for (auto& item : j.items()) {
      // Named references, not a structured binding: clang before 16 (the fuzz build's) cannot
      // capture a binding in the lambda below.
      const std::string& key = item.key();
      const json& value = item.value();
      // "for" waits until after the loop, because whether it belongs depends on the action found.
      if (key == "at" || key == "for") continue;
      ++actions;
      auto it = std::find_if(std::begin(kForms), std::end(kForms), [&](auto& s) { return key == s.key; });
      if (it == std::end(kForms)) return fail("unknown action \"" + key + "\"");
      form = &*it;
      a.kind = it->kind;
      if (auto why = ReadAction(*it, value, &a)) return fail(*why);
    }
    // Also guards the code below: {"at":1} gets here with actions at 0 and form still null.
    if (actions != 1) return fail("a line holds exactly one action besides \"at\"");
    auto dur = j.find("for");
    if (form->needsFor) {
      if (dur == j.end()) return fail(std::string("\"") + form->key + "\" needs \"for\" (seconds)");
      if (!FiniteNumber(*dur) || dur->get<double>() < 0 || dur->get<double>() > kMaxSeconds)
        return fail("\"for\" must be a non-negative number of seconds");
      a.duration = dur->get<double>();
    } else if (dur != j.end()) {
      return fail(std::string("\"") + form->key + "\" takes no \"for\"");
    }
    out.push_back(a);
  }
  // Stable, so that lines with equal times keep their file order.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return out;
}

std::optional<std::vector<ScriptAction>> LoadInputScript(const std::string& path, std::string* error) {
  // A FIFO, a device or /dev/zero would be read without end.
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (::stat(path.c_str(), &st) != 0) {
    *error = "cannot read input script " + path;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "input script " + path + " is not a regular file";
    return std::nullopt;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot read input script " + path;
    return std::nullopt;
  }
  // One byte past the limit is enough to refuse; a file that grows while read is cut there too.
  std::string text(kMaxScriptBytes + 1, '\0');
  // A file shorter than the buffer sets the stream's fail bit, which is expected here; gcount
  // tells how much arrived. A 10-byte script shrinks the text from 4,194,305 bytes to 10.
  f.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(f.gcount()));
  return ParseInputScript(text, path, error);
}

}  // namespace app
