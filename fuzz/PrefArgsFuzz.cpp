// --pref KEY=VALUE: the input as a command line, parsed as the program parses its own, every
// KEY=VALUE it yields written to an in-memory store; and the input as one KEY=VALUE.
// Promises checked: nothing escapes or crashes; a refusal writes nothing and says why in one
// line; an accepted value reads back as the kind the key table gives it, and a number is finite.
#include "app/lib/Options.h"
#include "app/lib/PrefArgs.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "fuzz/FuzzCheck.h"
#include "game/state/KeyTable.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Applies one KEY=VALUE and checks what the store holds after it.
void ApplyAndCheck(engine::PrefStore& store, const std::string& key, const std::string& value) {
  const bool had = store.HasKey(key);
  std::string error;
  if (!app::ApplyPref(store, key, value, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(store.HasKey(key) == had);
    return;
  }
  FUZZ_CHECK(store.HasKey(key));
  switch (*game::KindOfKey(key)) {
    case game::KeyKind::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      FUZZ_CHECK(ec == std::errc{} && p == value.data() + value.size() && store.GetInt(key, ~v) == v);
      break;
    }
    case game::KeyKind::Float:
      // All of the value is the number: nothing after it, not even behind a zero byte.
      FUZZ_CHECK(value.find('\0') == std::string::npos);
      FUZZ_CHECK(std::isfinite(store.GetFloat(key, NAN)));
      break;
    case game::KeyKind::String: FUZZ_CHECK(store.GetString(key) == value); break;
    case game::KeyKind::Flag: FUZZ_CHECK(store.GetInt(key) == 1); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetLevel(engine::log::Level::Error);
  return 0;
}

// The input as one command line: split at newlines into the arguments after the program's name.
void ParseAndApply(const std::uint8_t* data, std::size_t size, engine::PrefStore& store) {
  // Arguments are C strings: a zero byte ends one as it would in argv.
  std::vector<std::string> args{"undercell"};
  std::string cur;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == '\n') args.push_back(cur), cur.clear();
    else if (c != '\0') cur += c;
  }
  args.push_back(cur);
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::string error;
  const auto options = app::ParseArgs(int(argv.size()), argv.data(), &error);
  if (!options) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    return;
  }
  for (auto& [key, value] : options->prefs) {
    FUZZ_CHECK(!key.empty());
    ApplyAndCheck(store, key, value);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto store = engine::PrefStore::InMemory();
  store->DeleteAll();
  ParseAndApply(data, size, *store);
  // ApplyPref takes std::strings: the whole input once more as one KEY=VALUE, zero bytes and all.
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto eq = text.find('='); eq != std::string::npos && eq > 0) {
    store->DeleteAll();
    ApplyAndCheck(*store, text.substr(0, eq), text.substr(eq + 1));
  }
  return 0;
}
