/*
 * Keeps the ores on the table in two forms: objsOnTable counts them by kind, and is what gets
 * saved and priced, while objs holds the objects in the order they were laid. Init reads the
 * counts back and lays the ores out again; Interact adds to both and saves. The size of objs picks
 * the next slot, so an ore is placed before it is appended. Sell and ClearOnDie hand the objects
 * back to the spawner, and both end in ClearTable.
 */
#include "game/trade/TableSell.h"

#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/missions/MissionManager.h"
#include "game/missions/TutControl.h"
#include "game/state/CurrencyManager.h"
#include "game/state/Param.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "engine/core/LinkTarget.h"

#include <algorithm>

#include <iterator>

UC_LINK_TARGET(game::TableSell)

namespace game {

void TableSell::Init() {
  // ReSpawn places by the size of objs, so leftovers here would shift the layout.
  objs.clear();
  GetTable();
  ReSpawn();
}

glm::vec3 TableSell::SlotPoint(size_t index) const {
  glm::vec3 lo = glm::min(minPos, maxPos), hi = glm::max(minPos, maxPos);
  // Slot centres span the box; a box narrower than one slot still holds one column (row).
  auto count = [](float span, float pitch) { return pitch > 0 ? 1 + static_cast<size_t>(span / pitch) : size_t{1}; };
  // A span of 0.5 with a pitch of 0.18 gives 1 + 2 = 3 columns.
  size_t cols = count(hi.x - lo.x, slot.x), rows = count(hi.z - lo.z, slot.z), perLayer = cols * rows;
  // With 3 columns and 3 rows, index 10 is place 1 of the second layer: column 1, row 0.
  size_t at = index % perLayer, col = at % cols, row = at / cols;
  // Centres the grid in the box: three columns start one pitch left of the middle.
  float x0 = (lo.x + hi.x) * 0.5f - slot.x * static_cast<float>(cols - 1) * 0.5f;
  float z0 = (lo.z + hi.z) * 0.5f - slot.z * static_cast<float>(rows - 1) * 0.5f;
  // A higher layer lies on the ores under it: each slot's height is the sum of theirs.
  float y = minPos.y;
  // Visits the same place in each lower layer: index 19 with 9 per layer adds the heights of ores
  // 1 and 10.
  for (size_t below = at; below < index; below += perLayer) y += Height(below < objs.size() ? objs[below] : nullptr);
  return {x0 + slot.x * static_cast<float>(col), y, z0 + slot.z * static_cast<float>(row)};
}

float TableSell::Height(const ItemCollect* o) const {
  const engine::render::MeshRenderer* mr = o ? o->gameObject()->GetComponent<engine::render::MeshRenderer>() : nullptr;
  if (!mr || !mr->mesh) return slot.y;
  return mr->mesh->bounds().max.y + 0.005f;
}

void TableSell::GetTable() {
  objsOnTable = {};
  for (size_t i = 0; i < engine::EnumCount<ObjectType>(); ++i) {
    auto kind = static_cast<ObjectType>(i);
    objsOnTable[kind] = engine::Prefs().GetInt(ComposedKey("table", kind), 0);
  }
}

void TableSell::ReSpawn() {
  auto* spawner = RandomObjectSpawner::Instance;
  if (!spawner) return;
  for (auto& [kind, count] : objsOnTable)
    for (int i = 0; i < count; ++i)
      if (ItemCollect* o = spawner->GetOreFromPool(kind, SlotPoint(objs.size()))) {
        o->OnSell();
        // Appending only ores the pool supplied leaves no gap in the slots; the saved count is not
        // lowered for one it could not.
        objs.push_back(o);
      }
}

void TableSell::Interact() {
  // The bag needs the destination up front; when it gives nothing, the table is unchanged.
  glm::vec3 p = SlotPoint(objs.size());
  auto* bag = InventoryManager::Instance;
  ItemCollect* o = bag ? bag->TakeOuToTable(p) : nullptr;
  if (!o) return;
  if (sound) sound->PlayInteract();
  if (auto* m = MissionManager::instance) m->Check(missionType::interact_table);
  objsOnTable[o->oreType] += 1;
  objs.push_back(o);
  SaveTable();
}

void TableSell::SaveTable() {
  // After a clear the map holds only kinds laid since; the others were already saved as 0 by
  // ClearTable.
  for (auto& [kind, count] : objsOnTable) engine::Prefs().SetInt(ComposedKey("table", kind), count);
}

int TableSell::GetPrice() const {
  int sum = 0;
  for (auto& [kind, count] : objsOnTable)
    if (count > 0) sum += count * InventoryManager::orePrices.at(kind);
  return sum;
}

const char* TableSell::OreLabel(ObjectType kind) {
  static constexpr const char* kLabels[] = {"Duck", "Boot", "Lighter", "Soap", "Bear",
                                            "Cup",  "Ring", "Clock",   "Coin", "Can"};
  // Checks the number of labels only; their order has to follow the enum by hand.
  static_assert(std::size(kLabels) == engine::EnumCount<ObjectType>());
  auto i = static_cast<size_t>(kind);
  return i < std::size(kLabels) ? kLabels[i] : "?";
}

std::vector<SaleLine> TableSell::Offer() const {
  std::vector<SaleLine> lines;
  for (auto& [kind, count] : objsOnTable)
    if (count > 0) lines.push_back({OreLabel(kind), count, InventoryManager::orePrices.at(kind)});
  return lines;
}

void TableSell::Sell(engine::Transform* posMove) {
  if (analytics) analytics->LogEarnCurrency("ingame");
  // The price and the sold count come from objsOnTable, so both are taken before ClearTable
  // empties it.
  if (auto* money = CurrencyManager::Instance) money->AddMoneyNoUi(GetPrice());
  if (auto* bag = InventoryManager::Instance)
    for (auto& [kind, count] : objsOnTable) bag->oresSold += std::max(count, 0);
  auto& tweens = engine::tween::Tweens();
  glm::vec3 target = posMove ? posMove->position() : glm::vec3(0.f);
  for (ItemCollect* o : objs) {
    // The tweens outlast this call and objs is cleared below, so they capture the pointers by
    // value.
    engine::Transform* t = o->transform();
    uint64_t owner = o->gameObject()->id();
    tweens.To([t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); }, target, 0.5f).SetOwner(owner);
    tweens.To([t] { return t->localScale(); }, [t](glm::vec3 v) { t->SetLocalScale(v); }, glm::vec3(0.f), 0.5f)
        .SetOwner(owner)
        .OnComplete([o, t] {
          if (auto* spawner = RandomObjectSpawner::Instance) spawner->ReturnOreToPool(o);
          // The tween has just shrunk the ore to zero, and it would otherwise stay that size in
          // the pool.
          t->SetLocalScale(glm::vec3(1.f));
        });
  }
  ClearTable();
  SetEnable(true);  // the guard closed the table while he offered to buy
  // The first takings ever are what the upgrade hint is about: it points at UPGRADES now.
  auto& prefs = engine::Prefs();
  if (prefs.HasKey(TutControl::kFirstSell)) return;
  prefs.SetInt(TutControl::kFirstSell, 1);
  if (auto* tut = TutControl::Instance) tut->StartTutUpgrade();
}

void TableSell::ClearTable() {
  // The map supplies the keys to zero, so this loop has to run before the map is cleared.
  for (auto& [kind, count] : objsOnTable) engine::Prefs().SetInt(ComposedKey("table", kind), 0);
  objs.clear();
  objsOnTable.clear();
}

// Returns the ores at once, with no payment and no tween; the pointers are needed before
// ClearTable drops them.
void TableSell::ClearOnDie() {
  if (auto* spawner = RandomObjectSpawner::Instance)
    for (ItemCollect* o : objs) spawner->ReturnOreToPool(o);
  ClearTable();
}

}  // namespace game
