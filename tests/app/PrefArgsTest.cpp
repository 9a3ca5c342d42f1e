#include "app/lib/PrefArgs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// ApplyPref takes std::strings: a zero byte is part of the value, not its end (fuzz_pref_args
// found "Speed=\0" written as 0).
TEST(PrefArgs, AValueIsReadWholeZeroBytesIncluded) {
  struct {
    std::string key, value;
    bool ok;
  } cases[] = {
      {"Speed", "6.5", true},         {"Speed", "\0"s, false},    {"Speed", "6.5\0x"s, false},
      {"Speed", "\0"s "6.5", false},  {"DAY", "3\0"s, false},     {"FirstRate", "1\0"s, false},
  };
  for (auto& c : cases) {
    auto store = engine::PrefStore::InMemory();
    std::string error;
    EXPECT_EQ(app::ApplyPref(*store, c.key, c.value, &error), c.ok) << c.key << " " << c.value.size();
    EXPECT_EQ(store->HasKey(c.key), c.ok) << c.key;
    EXPECT_EQ(error.empty(), c.ok) << error;
  }
}

}  // namespace
