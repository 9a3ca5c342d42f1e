#pragma once
// The range every stored number must lie in before the game reads it. A store edited by hand, by
// a tool or by a bad build can hold anything: a table count of 2147483647 would spawn that many
// ores at scene start, a negative balance breaks every price check, a NaN energy never refills.
// CorrectStoredValues brings each number back into its range (a non-finite float is removed, so
// its reader's default applies) with one warning naming the key, and leaves keys in range,
// strings and flags alone. The start-up runs it once, after --pref and before the scene loads.
#include "engine/prefs/PrefStore.h"

namespace game {

inline constexpr int kMaxBagCapacity = 1000;  // the upgrades reach 23
inline constexpr int kMaxTableCount = 250;    // ores of one kind lying on the table

// Returns how many keys were corrected; the caller flushes.
int CorrectStoredValues(engine::PrefStore& store);

}  // namespace game
