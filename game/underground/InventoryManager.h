#pragma once
// The bag: how many ores of each kind the player carries, how many fit, and the order they went
// in (the table takes them out oldest first). Counts, capacity and count are saved and flushed at
// every change; the order is not saved and is rebuilt kind by kind from the counts at each start.
// One per gameplay scene: a later InventoryManager destroys its own object.
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "game/state/Types.h"
#include "game/AutoHidePanel.h"
#include "game/Links.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

namespace game {

class ItemCollect;

class InventoryManager : public engine::Component, public IBagRoom {
 public:
  static inline InventoryManager* Instance = nullptr;
  static const std::map<ObjectType, int> orePrices;

  int totalCapacity = 5;
  int currentCount = 0;
  // This run's ores: taken into the bag, and sold for money (the table, the bag-sell panel, the
  // auction's payouts count theirs here).
  int oresCollected = 0;
  int oresSold = 0;
  std::map<ObjectType, int> oreInventory;
  engine::ui::Text* inventoryText = nullptr;      // scene, optional
  AutoHidePanel* inventoryFullAlert = nullptr;    // scene
  engine::Transform* posCollect = nullptr;        // scene: where an ore leaves the bag
  std::deque<ObjectType> collection;              // take-out order, oldest first

  void OnCreate() override;
  void OnDestroy() override;

  bool AddOre(ObjectType type, int amount);
  void RemoveOre(ObjectType type, int amount);
  void CollectObject(ObjectType type) { collection.push_back(type); }
  void IncreaseCapacity(int amount);
  void ClearInventory();
  void UpdateInventoryUI();
  bool IsEmpty() const { return currentCount == 0; }
  int Room() const override { return std::max(totalCapacity - currentCount, 0); }
  int GetOreCount(ObjectType type) const;
  // The oldest ore out of the bag and its counts (the flight to the table is the table's part);
  // nothing when the bag's order is empty.
  std::optional<ObjectType> TakeOldest();
  // Takes the oldest ore out and flies an ore object of its kind from `posCollect` to `pos` in
  // 0.25 s; the object is the caller's to keep. Null when the bag is empty.
  ItemCollect* TakeOuToTable(glm::vec3 pos);

 private:
  void Save();
};

}  // namespace game
