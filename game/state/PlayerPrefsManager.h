#pragma once
// Static save routines for the two currencies and the ore bag. Holds no state: the preference
// store is the state. Every save flushes the store at once.
#include "game/state/Types.h"

#include <map>

namespace game {

class PlayerPrefsManager {
 public:
  static int LoadCurrency();   // "CurrentMoney", default 20
  static int LoadDollar();     // "CurrentDollar", default 0
  static void SaveCurrency(int currentMoney);
  static void SaveDollar(int currentMoney);

  // Every ore kind from its member-name key (default 0), "TotalCapacity" (3) and
  // "CurrentCount" (0), taken as stored: the count is not checked against the per-kind sum.
  static void LoadInventory(std::map<ObjectType, int>& oreInventory, int& currentCount, int& totalCapacity);
  static void SaveInventory(const std::map<ObjectType, int>& oreInventory, int currentCount, int totalCapacity);
};

}  // namespace game
