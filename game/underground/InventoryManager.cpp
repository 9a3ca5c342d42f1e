/*
 * Holds the bag as counts per kind, a running total and a take-out queue. AddOre and RemoveOre
 * change the counts and the total, then save and redraw the text. TakeOldest pops the queue and
 * leaves the counts to RemoveOre; TakeOuToTable builds on it and adds the flying object. OnCreate
 * has to run first, since it loads the saved numbers and refills the queue.
 */
#include "game/underground/InventoryManager.h"

#include "engine/core/Runtime.h"
#include "engine/tween/TweenSystem.h"
#include "game/underground/RandomObjectSpawner.h"
#include "game/state/PlayerPrefsManager.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::InventoryManager)

namespace game {

const std::map<ObjectType, int> InventoryManager::orePrices = {
    {ObjectType::duck, 5}, {ObjectType::boot, 5}, {ObjectType::zippo, 5}, {ObjectType::soap, 5},
    {ObjectType::bear, 8}, {ObjectType::cup, 8},  {ObjectType::ring, 8},  {ObjectType::clock, 8},
    {ObjectType::coin, 8}, {ObjectType::can, 5},
};

void InventoryManager::OnCreate() {
  if (Instance && Instance != this) {
    // A duplicate leaves before loading anything, and the check in OnDestroy keeps its end from
    // clearing the first one's Instance.
    runtime().Destroy(gameObject());
    return;
  }
  Instance = this;
  PlayerPrefsManager::LoadInventory(oreInventory, currentCount, totalCapacity);
  collection.clear();
  for (auto& [kind, count] : oreInventory)  // std::map walks kinds in value order
    for (int i = 0; i < count; ++i) collection.push_back(kind);
  UpdateInventoryUI();
}

void InventoryManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void InventoryManager::Save() { PlayerPrefsManager::SaveInventory(oreInventory, currentCount, totalCapacity); }

void InventoryManager::UpdateInventoryUI() {
  if (inventoryText) inventoryText->text = std::to_string(currentCount) + "/" + std::to_string(totalCapacity);
}

bool InventoryManager::AddOre(ObjectType type, int amount) {
  // All or nothing: with 4 of 5 carried, an amount of 2 makes 6, so the alert pops and nothing
  // changes.
  if (currentCount + amount > totalCapacity) {
    if (inventoryFullAlert) inventoryFullAlert->Pop();
    return false;
  }
  CollectObject(type);
  oreInventory[type] += amount;
  currentCount += amount;
  oresCollected += amount;
  Save();
  UpdateInventoryUI();
  return true;
}

void InventoryManager::RemoveOre(ObjectType type, int amount) {
  if (GetOreCount(type) <= 0) return;
  // The queue is not touched here, as TakeOldest has already popped its entry.
  oreInventory[type] -= amount;
  currentCount -= amount;
  Save();
  UpdateInventoryUI();
}

std::optional<ObjectType> InventoryManager::TakeOldest() {
  if (collection.empty()) return std::nullopt;
  ObjectType kind = collection.front();
  collection.pop_front();
  RemoveOre(kind, 1);
  return kind;
}

ItemCollect* InventoryManager::TakeOuToTable(glm::vec3 pos) {
  auto kind = TakeOldest();
  if (!kind) return nullptr;
  glm::vec3 from = posCollect ? posCollect->position() : pos;
  auto* spawner = RandomObjectSpawner::Instance;
  ItemCollect* o = spawner ? spawner->GetOreFromPool(*kind, from) : nullptr;
  if (!o) return nullptr;
  o->OnSell();
  // The midpoint lies 0.5 above the higher end, which makes the path an arc: from y 1 to y 0.8 it
  // passes y 1.5.
  glm::vec3 mid{(pos.x + from.x) / 2, std::max(pos.y, from.y) + 0.5f, (pos.z + from.z) / 2};
  engine::Transform* t = o->transform();
  engine::tween::Tweens()
      .Path([t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); }, {mid, pos}, 0.25f,
            engine::tween::PathType::CatmullRom)
      .SetEase(engine::tween::Ease::Linear)
      .SetOwner(o->gameObject()->id());
  return o;
}

void InventoryManager::IncreaseCapacity(int amount) {
  totalCapacity += amount;
  Save();
  UpdateInventoryUI();
}

void InventoryManager::ClearInventory() {
  // Kinds stay in the map at 0, and the capacity is kept.
  for (auto& [kind, count] : oreInventory) count = 0;
  currentCount = 0;
  collection.clear();
  Save();
  UpdateInventoryUI();
}

int InventoryManager::GetOreCount(ObjectType type) const {
  // A lookup with find adds no entry for a kind never carried.
  auto it = oreInventory.find(type);
  return it == oreInventory.end() ? 0 : it->second;
}

}  // namespace game
