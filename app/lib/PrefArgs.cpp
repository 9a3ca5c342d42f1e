/*
 * Checks a key and value given as text and writes them to the preference store as the type the key
 * table names. Each case tests the value first and touches the store only when it fits, so a
 * refused value leaves the store as it was.
 */
#include "app/lib/PrefArgs.h"

#include "game/state/KeyTable.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

bool ApplyPref(engine::PrefStore& store, const std::string& key, const std::string& value, std::string* error) {
  auto kind = game::KindOfKey(key);
  if (!kind) {
    *error = "--pref: unknown key '" + key + "' (keys are case-sensitive)";
    return false;
  }
  auto bad = [&](const char* what) {
    *error = "--pref: " + key + " is " + std::string(game::KindName(*kind)) + ", '" + value + "' is not " + what;
    return false;
  };
  switch (*kind) {
    case game::KeyKind::Int: {
      int v = 0;
      // from_chars reports overflow in ec and the first unread character in p, so 12x, 2147483648
      // and +5 are all refused.
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (value.empty() || ec != std::errc{} || p != value.data() + value.size()) return bad("a 32-bit integer");
      store.SetInt(key, v);
      return true;
    }
    case game::KeyKind::Float: {
      char* end = nullptr;
      // strtof also takes inf and nan, and turns 1e99 into infinity; the isfinite test refuses
      // them.
      float v = std::strtof(value.c_str(), &end);
      // The whole string is the number: strtof stops at a zero byte as at the end.
      if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(v)) return bad("a finite number");
      store.SetFloat(key, v);
      return true;
    }
    case game::KeyKind::String:
      store.SetString(key, value);
      return true;
    case game::KeyKind::Flag:
      if (value != "1") return bad("1 (a flag is present or absent)");
      store.SetInt(key, 1);
      return true;
  }
  return false;
}

}  // namespace app
