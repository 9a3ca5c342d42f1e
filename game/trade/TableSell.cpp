#include "game/trade/TableSell.h"

#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/missions/MissionManager.h"
#include "game/missions/TutControl.h"
#include "game/state/CurrencyManager.h"
#include "game/state/Param.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "engine/core/LinkTarget.h"

#include <iterator>

UC_LINK_TARGET(game::TableSell)

namespace game {

void TableSell::Init() {
  objs.clear();
  GetTable();
  ReSpawn();
}

glm::vec3 TableSell::RandomPoint() {
  auto& rnd = runtime().random;
  float x = rnd.Range(std::min(minPos.x, maxPos.x), std::max(minPos.x, maxPos.x));
  float z = rnd.Range(std::min(minPos.z, maxPos.z), std::max(minPos.z, maxPos.z));
  return {x, minPos.y, z};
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
      if (ItemCollect* o = spawner->GetOreFromPool(kind, RandomPoint())) {
        o->OnSell();
        objs.push_back(o);
      }
}

void TableSell::Interact() {
  glm::vec3 p = RandomPoint();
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
  if (auto* money = CurrencyManager::Instance) money->AddMoneyNoUi(GetPrice());
  auto& tweens = engine::tween::Tweens();
  glm::vec3 target = posMove ? posMove->position() : glm::vec3(0.f);
  for (ItemCollect* o : objs) {
    engine::Transform* t = o->transform();
    uint64_t owner = o->gameObject()->id();
    tweens.To([t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); }, target, 0.5f).SetOwner(owner);
    tweens.To([t] { return t->localScale; }, [t](glm::vec3 v) { t->localScale = v; }, glm::vec3(0.f), 0.5f)
        .SetOwner(owner)
        .OnComplete([o, t] {
          if (auto* spawner = RandomObjectSpawner::Instance) spawner->ReturnOreToPool(o);
          t->localScale = glm::vec3(1.f);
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
  for (auto& [kind, count] : objsOnTable) engine::Prefs().SetInt(ComposedKey("table", kind), 0);
  objs.clear();
  objsOnTable.clear();
}

void TableSell::ClearOnDie() {
  if (auto* spawner = RandomObjectSpawner::Instance)
    for (ItemCollect* o : objs) spawner->ReturnOreToPool(o);
  ClearTable();
}

}  // namespace game
