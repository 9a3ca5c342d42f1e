/*
 * Moves money and the ore bag between the caller's variables and the preference store.
 */
#include "game/state/PlayerPrefsManager.h"

#include "engine/prefs/PrefStore.h"

namespace game {

int PlayerPrefsManager::LoadCurrency() { return engine::Prefs().GetInt("CurrentMoney", 20); }
int PlayerPrefsManager::LoadDollar() { return engine::Prefs().GetInt("CurrentDollar", 0); }

void PlayerPrefsManager::SaveCurrency(int currentMoney) {
  engine::Prefs().SetInt("CurrentMoney", currentMoney);
  engine::Prefs().Flush();
}

void PlayerPrefsManager::SaveDollar(int currentMoney) {
  engine::Prefs().SetInt("CurrentDollar", currentMoney);
  engine::Prefs().Flush();
}

void PlayerPrefsManager::LoadInventory(std::map<ObjectType, int>& oreInventory, int& currentCount, int& totalCapacity) {
  auto& p = engine::Prefs();
  oreInventory = {};
  // Each kind gets an entry, even at zero. The cast from index to kind relies on ObjectType
  // running from 0 without gaps.
  for (size_t i = 0; i < engine::EnumCount<ObjectType>(); ++i) {
    auto kind = static_cast<ObjectType>(i);
    oreInventory[kind] = p.GetInt(engine::NameOf(kind), 0);
  }
  totalCapacity = p.GetInt("TotalCapacity", 3);
  currentCount = p.GetInt("CurrentCount", 0);
}

void PlayerPrefsManager::SaveInventory(const std::map<ObjectType, int>& oreInventory, int currentCount, int totalCapacity) {
  auto& p = engine::Prefs();
  // Only kinds present in the map are written; a kind missing from it keeps its earlier stored
  // count. One flush at the end covers the whole bag.
  for (auto& [kind, count] : oreInventory) p.SetInt(engine::NameOf(kind), count);
  p.SetInt("TotalCapacity", totalCapacity);
  p.SetInt("CurrentCount", currentCount);
  p.Flush();
}

}  // namespace game
