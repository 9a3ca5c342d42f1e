/*
 * Checks that game::CorrectStoredValues repairs a preference store in place: numbers outside a
 * key's range are brought to the nearest bound, NaN and infinite floats are removed, and each
 * correction logs one line quoting its key. The test fills an in-memory store from two tables of
 * stored and expected values, runs the correction once with log capture on, then holds the values,
 * the log lines and the returned count against the same tables.
 */
#include "game/state/KeyBounds.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(KeyBounds, EveryStoredNumberIsBroughtIntoItsRangeWithOneWarningNamingTheKey) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Int {
    const char* key;
    int stored, loaded;
  } const ints[] = {
      {"tableduck", kMax, game::kMaxTableCount},  // spawned that many ores at every start
      {"tablecan", 100000, game::kMaxTableCount},
      {"tablering", -4, 0},
      {"duck", kMax, 7},  // the bag's counts stay within its capacity (7 below)
      {"CurrentCount", 9, 7},
      {"CurrentMoney", -50, 0},
      {"CurrentDollar", std::numeric_limits<int>::min(), 0},
      {"DAY", 0, 1},
      {"soundOn", 5, 1},
      {"updateshovel", 1 << 30, 100},
      {"breaked2", 3, 1},
      // In range: untouched.
      {"boot", 7, 7},
      {"CurrentMoney2", 0, 0},  // not a key of the game: left as it is
      {"IndexMission", 14, 14},
  };
  struct Float {
    const char* key;
    float stored;
    std::optional<float> loaded;  // nullopt: removed, the reader's default applies
  } const floats[] = {
      {"currentEnergy", kNaN, std::nullopt},
      {"maxEnergy", kInf, std::nullopt},
      {"Speed", -kInf, std::nullopt},
      {"MusicVolume", 7.f, 1.f},
      {"SFXVolume", -0.5f, 0.f},
      {"timeFlower3", 1e30f, 1e6f},
      {"DistanceRun", 5.f, 5.f},
  };
  auto store = engine::PrefStore::InMemory();
  // This sets the upper bound of 7 that "duck" and "CurrentCount" are held to below. It is in no
  // table, so a warning about it would make the line count exceed `expected`.
  store->SetInt("TotalCapacity", 7);
  for (const Int& c : ints) store->SetInt(c.key, c.stored);
  for (const Float& c : floats) store->SetFloat(c.key, c.stored);
  store->SetString("SpawnedObjects", "[]");
  store->SetInt("Pen", 1);

  engine::log::EnableCapture(true);
  // Empties the capture buffer, so that `lines` holds only what the correction logs.
  engine::log::TakeCaptured();
  const int corrected = game::CorrectStoredValues(*store);
  const auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);

  int expected = 0;
  auto warnings = [&](const std::string& key) {
    int n = 0;
    // The quotes are part of the search, so a line about 'CurrentMoney2' is not counted for
    // 'CurrentMoney'.
    for (const std::string& l : lines) n += l.find("'" + key + "'") != std::string::npos;
    return n;
  };
  for (const Int& c : ints) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->GetInt(c.key, -99), c.loaded);
    EXPECT_EQ(warnings(c.key), c.stored == c.loaded ? 0 : 1);
    expected += c.stored != c.loaded;
  }
  for (const Float& c : floats) {
    SCOPED_TRACE(c.key);
    if (c.loaded) {
      EXPECT_EQ(store->GetFloat(c.key, -99.f), *c.loaded);
    } else {
      EXPECT_FALSE(store->HasKey(c.key));
    }
    // The test for an empty `loaded` comes first because a removed value has nothing to
    // dereference.
    const bool changed = !c.loaded || *c.loaded != c.stored;
    EXPECT_EQ(warnings(c.key), changed ? 1 : 0);
    expected += changed;
  }
  EXPECT_EQ(corrected, expected);
  EXPECT_EQ(int(lines.size()), expected);
  EXPECT_EQ(store->GetString("SpawnedObjects"), "[]");
  EXPECT_TRUE(store->HasKey("Pen"));
}

}  // namespace
