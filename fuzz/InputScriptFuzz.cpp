// An input script file (--input): any bytes.
// Promises checked: nothing escapes or crashes; a refused script says "FILE:LINE: reason" (or
// "FILE: reason" for its size); every action of an accepted one lies within the ranges its kind
// allows, and the actions come in time order.
#include "app/lib/InputScript.h"
#include "engine/input/Key.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using Kind = app::ScriptAction::Kind;

bool Within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void CheckAction(const app::ScriptAction& a) {
  FUZZ_CHECK(Within(a.at, 0, 1e7) && Within(a.duration, 0, 1e7) && a.line >= 1);
  switch (a.kind) {
    case Kind::Summary:
    case Kind::Quit: FUZZ_CHECK(a.duration == 0); break;
    case Kind::Joystick: FUZZ_CHECK(Within(a.vec.x, -1, 1) && Within(a.vec.y, -1, 1)); break;
    case Kind::Look: FUZZ_CHECK(Within(a.vec.x, -1e5, 1e5) && Within(a.vec.y, -1e5, 1e5)); break;
    case Kind::Touch: FUZZ_CHECK(Within(a.vec.x, 0, 1280) && Within(a.vec.y, 0, 720)); break;
    case Kind::Tap:
    case Kind::Hold: FUZZ_CHECK(!a.name.empty()); break;
    case Kind::Key: FUZZ_CHECK(engine::input::ParseKey(a.name).has_value()); break;
    case Kind::Screenshot: FUZZ_CHECK(a.name.size() >= 5 && a.name.ends_with(".png")); break;
    default: FUZZ_CHECK(!"an action of no known kind");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto actions = app::ParseInputScript(text, "fuzz.jsonl", &error);
  if (!actions) {
    FUZZ_CHECK(error.starts_with("fuzz.jsonl:") && error.size() > 12);
    return 0;
  }
  for (std::size_t i = 0; i < actions->size(); ++i) {
    CheckAction((*actions)[i]);
    if (i > 0) FUZZ_CHECK((*actions)[i - 1].at <= (*actions)[i].at);
  }
  return 0;
}
