#include "game/trade/TableSell.h"

#include "game/missions/MissionManager.h"
#include "game/state/CurrencyManager.h"
#include "game/underground/InventoryManager.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::ObjectType;
using game::TableSell;
using testing_support::SceneHarness;

TableSell* Table(SceneHarness& h) { return h.scene().FindObjectOfType<TableSell>(); }

// A bag holding three cans and a ring.
SceneHarness WithBag() {
  return SceneHarness([](engine::PrefStore& p) {
    p.SetInt("TotalCapacity", 10);
    p.SetInt("can", 3);
    p.SetInt("ring", 1);
    p.SetInt("CurrentCount", 4);
  });
}

TEST(TableSell, LaidOresAreSavedOneByOneAndPriced) {
  auto h = WithBag();
  h.Step();
  auto* table = Table(h);
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 4; ++i) table->Interact();
  table->Interact();  // empty bag: nothing happens
  EXPECT_EQ(table->objs.size(), 4u);
  EXPECT_EQ(table->GetPrice(), 3 * 5 + 8);
  auto& told = game::MissionManager::instance->reported;
  EXPECT_EQ(std::count(told.begin(), told.end(), game::missionType::interact_table), 4) << "one lesson per ore laid";
  EXPECT_EQ(h.prefs().GetInt("tablecan", 0), 3);
  EXPECT_EQ(h.prefs().GetInt("tablering", 0), 1);
  EXPECT_TRUE(game::InventoryManager::Instance->IsEmpty());
  for (auto* o : table->objs) EXPECT_FALSE(o->colliderEnabled()) << "ores on the table cannot be picked up";

  h.StepSeconds(0.3);  // the flight to the table ends on a point of the table top
  for (auto* o : table->objs) {
    auto p = o->transform()->position();
    EXPECT_NEAR(p.y, table->minPos.y, 1e-4);
    EXPECT_GE(p.x, table->minPos.x - 1e-4);
    EXPECT_LE(p.x, table->maxPos.x + 1e-4);
  }

  h.Restart();
  h.Step();
  table = Table(h);
  EXPECT_EQ(table->objs.size(), 4u);
  EXPECT_EQ(table->GetPrice(), 23);
}

TEST(TableSell, SellingCreditsQuietlyEmptiesAndHandsTheOresBack) {
  auto h = WithBag();
  h.Step();
  auto* table = Table(h);
  for (int i = 0; i < 4; ++i) table->Interact();
  auto laid = table->objs;
  int before = game::CurrencyManager::Instance->currentMoney;
  auto* guardHands = h.scene().CreateObject("GuardHands");
  guardHands->transform().SetPosition({3, 1, 0});
  table->Sell(&guardHands->transform());
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, before + 23);
  EXPECT_EQ(h.Text("MoneyText"), std::to_string(before)) << "the guard shows the money later";
  EXPECT_EQ(table->GetPrice(), 0);
  EXPECT_EQ(h.prefs().GetInt("tablecan", -1), 0);
  h.StepSeconds(0.6);
  for (auto* o : laid) {
    EXPECT_FALSE(o->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_EQ(o->transform()->localScale, glm::vec3(1.f));
  }
  game::InventoryManager::Instance->AddOre(ObjectType::duck, 1);
  table->Interact();
  EXPECT_EQ(table->objsOnTable[ObjectType::duck], 1);
}

TEST(TableSell, BustedTableLosesItsOres) {
  auto h = WithBag();
  h.Step();
  auto* table = Table(h);
  table->Interact();
  table->ClearOnDie();
  EXPECT_TRUE(table->objs.empty());
  EXPECT_EQ(h.prefs().GetInt("tablecan", -1), 0);
  // The bag was loaded kind by kind, so the ring went first.
  EXPECT_EQ(game::InventoryManager::Instance->GetOreCount(ObjectType::ring), 0) << "it does not go back to the bag";
  EXPECT_EQ(game::InventoryManager::Instance->currentCount, 3);
}

}  // namespace
