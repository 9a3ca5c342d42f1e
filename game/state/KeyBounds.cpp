/*
 * Brings stored numbers back into the range known for their key. CorrectStoredValues settles the
 * bag's capacity, then hands each remaining key to CorrectOne, which looks up the range and writes
 * only when the value has to change. Keys that KindOfKey reports as neither Int nor Float are left
 * alone. Each correction or removal is logged and counted in the result.
 */
#include "game/state/KeyBounds.h"

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "game/state/KeyTable.h"
#include "game/state/Types.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace game {
namespace {

constexpr int kMaxBalance = 1'000'000'000;  // headroom below INT_MAX so a sale cannot overflow
constexpr int kMaxCounter = 1'000'000'000;
constexpr int kMaxLevel = 100;  // upgrade tracks hold a handful of levels
constexpr float kMaxAmount = 1e6f;

// Int and float keys share this type; a double holds every int exactly, so the large limits are
// not rounded.
struct Range {
  double lo, hi;
};

// substr shortens its length to fit, so a key shorter than the prefix compares unequal instead of
// throwing.
bool Prefixed(std::string_view key, std::string_view prefix) { return key.substr(0, prefix.size()) == prefix; }

bool IsOreKind(std::string_view key) { return engine::ParseEnum<ObjectType>(key).has_value(); }

// The range of a number key; the bag's counts depend on its capacity.
Range RangeOf(std::string_view key, int capacity) {
  static constexpr struct {
    std::string_view key;
    Range range;
  } kExact[] = {
      {"CurrentMoney", {0, kMaxBalance}},  {"CurrentDollar", {0, kMaxBalance}},
      {"TotalCapacity", {1, kMaxBagCapacity}},
      {"DAY", {1, kMaxCounter}},           {"Soda", {0, 1000}},
      {"IndexMission", {0, 1000}},         {"Restart", {0, kMaxCounter}},
      {"Die", {0, kMaxCounter}},           {"count_permission_noti", {0, kMaxCounter}},
      {"soundOn", {0, 1}},                 {"musicOn", {0, 1}},
      {"drillUnlocked", {0, 1}},           {"shovel_tool", {0, kMaxLevel}},
      {"break_tool", {0, kMaxLevel}},      {"DistanceRun", {0, kMaxAmount}},
      {"MusicVolume", {0, 1}},             {"SFXVolume", {0, 1}},
      {"shovelSpeed", {0, 1000}},          {"shovelSize", {0, 100}},
      {"shovelPower", {0, 100}},           {"maxEnergy", {0, kMaxAmount}},
      {"currentEnergy", {0, kMaxAmount}},  {"Speed", {0, 100}},
      {"jetpackForce", {0, 10000}},        {"uc.settings.lookSensitivity", {0.01, 1000}},
      {"uc.settings.invertY", {0, 1}},     {"uc.box.open", {0, 1}},
      {"uc.toilet.dirt", {0, 25}},         {"uc.tool.hidden", {0, 1}},
      {"uc.guard.takings", {0, kMaxBalance}}, {"uc.mission.picked", {0, 1000}},
  };
  for (const auto& e : kExact)
    if (e.key == key) return e.range;
  // Each count is bounded by the capacity separately, not their sum: with a capacity of 3, a
  // stored 7 becomes 3.
  if (key == "CurrentCount" || IsOreKind(key)) return {0, double(capacity)};
  if (Prefixed(key, "table")) return {0, kMaxTableCount};
  if (Prefixed(key, "update")) return {0, kMaxLevel};
  if (Prefixed(key, "breaked")) return {0, 1};
  if (Prefixed(key, "timeFlower")) return {0, kMaxAmount};
  return {0, double(kMaxCounter)};  // a number key added later without a range: at least not negative
}

bool CorrectOne(engine::PrefStore& store, const std::string& key, int capacity) {
  const auto kind = KindOfKey(key);
  if (kind != KeyKind::Int && kind != KeyKind::Float) return false;
  const Range r = RangeOf(key, capacity);
  if (kind == KeyKind::Int) {
    // Two reads with different defaults tell the kinds apart: a stored 7 gives 7 both times, while
    // a value GetInt cannot read gives 0 and then 1.
    if (store.GetInt(key, 0) != store.GetInt(key, 1)) return false;  // stored under another kind: its reader ignores it
    const int v = store.GetInt(key);
    const int fixed = int(std::clamp<double>(v, r.lo, r.hi));
    if (fixed == v) return false;
    engine::log::Warn("prefs: '{}' holds {}, outside {}..{}; corrected to {}", key, v, r.lo, r.hi, fixed);
    store.SetInt(key, fixed);
    return true;
  }
  // The same probe for floats. A stored NaN never equals itself and would look like another kind,
  // so it is let through to the removal below.
  if (store.GetFloat(key, 0.f) != store.GetFloat(key, 1.f) && !std::isnan(store.GetFloat(key, 0.f))) return false;
  const float v = store.GetFloat(key);
  // Has to come before the clamp, which cannot repair a NaN: its comparisons are all false, so it
  // would come out unchanged.
  if (!std::isfinite(v)) {
    engine::log::Warn("prefs: '{}' holds {}, not a finite number; removed, so its default applies", key, v);
    store.DeleteKey(key);
    return true;
  }
  const float fixed = float(std::clamp<double>(v, r.lo, r.hi));
  // Compared after rounding to float: 0.01f lies just below the double 0.01, but the clamped limit
  // rounds back to the same float, so nothing is reported.
  if (fixed == v) return false;
  engine::log::Warn("prefs: '{}' holds {}, outside {}..{}; corrected to {}", key, v, r.lo, r.hi, fixed);
  store.SetFloat(key, fixed);
  return true;
}

}  // namespace

int CorrectStoredValues(engine::PrefStore& store) {
  int corrected = 0;
  // The capacity first: the bag's counts are bounded by it.
  if (store.HasKey("TotalCapacity")) corrected += CorrectOne(store, "TotalCapacity", 0);
  // Read after the correction, so the counts are held to the corrected capacity; with none stored,
  // 3 applies. The 0 passed above has no effect, as the capacity's own range is fixed.
  const int capacity = store.GetInt("TotalCapacity", 3);
  for (const std::string& key : store.Keys())
    if (key != "TotalCapacity") corrected += CorrectOne(store, key, capacity);
  return corrected;
}

}  // namespace game
