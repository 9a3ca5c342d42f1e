/*
 * Runs the ore bag inside a live scene and compares its return values with the screen text and the
 * stored prefs. The first frame must run before InventoryManager::Instance is read, and the
 * pointer is fetched again after a restart. The price table is static, so its test needs no scene.
 */
#include "game/underground/InventoryManager.h"

#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::InventoryManager;
using game::ObjectType;
using testing_support::SceneHarness;

// Empties the bag as a side effect; the loop ends when TakeOldest returns an empty result.
std::vector<ObjectType> TakeAll(InventoryManager& bag) {
  std::vector<ObjectType> out;
  while (auto k = bag.TakeOldest()) out.push_back(*k);
  return out;
}

TEST(Inventory, FullBagRefusesUntilItGrows) {
  SceneHarness h;
  h.Step();
  auto* bag = InventoryManager::Instance;
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(h.Text("InventoryText"), "0/3");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(bag->AddOre(ObjectType::soap, 1));
  EXPECT_FALSE(bag->AddOre(ObjectType::coin, 1));
  EXPECT_TRUE(h.Active("InventoryFull"));
  EXPECT_EQ(bag->currentCount, 3);
  // Capacity goes from 3 to 5, so the coin refused above now fits as the fourth ore.
  bag->IncreaseCapacity(2);
  EXPECT_TRUE(bag->AddOre(ObjectType::coin, 1));
  EXPECT_EQ(h.Text("InventoryText"), "4/5");
  // A stored 1, not 2, shows that the refused coin was never counted.
  EXPECT_EQ(h.prefs().GetInt("coin", 0), 1);
  EXPECT_EQ(h.prefs().GetInt("TotalCapacity", 0), 5);
}

TEST(Inventory, TakeOutOrderIsFoundOrderUntilARestartThenKindOrder) {
  SceneHarness h;
  h.Step();
  auto* bag = InventoryManager::Instance;
  for (auto k : {ObjectType::ring, ObjectType::duck, ObjectType::ring}) bag->AddOre(k, 1);
  EXPECT_EQ(TakeAll(*bag), (std::vector<ObjectType>{ObjectType::ring, ObjectType::duck, ObjectType::ring}));
  EXPECT_TRUE(bag->IsEmpty());

  // The same three ores again, but now the restart comes before the taking: duck moves ahead of
  // both rings.
  for (auto k : {ObjectType::ring, ObjectType::duck, ObjectType::ring}) bag->AddOre(k, 1);
  h.Restart();
  h.Step();
  bag = InventoryManager::Instance;
  EXPECT_EQ(TakeAll(*bag), (std::vector<ObjectType>{ObjectType::duck, ObjectType::ring, ObjectType::ring}));
}

TEST(Inventory, ClearingKeepsTheCapacityAndEmptyBagGivesNothing) {
  // The total of 2 matches the two bears, so the bag starts from consistent prefs.
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("TotalCapacity", 6);
    p.SetInt("bear", 2);
    p.SetInt("CurrentCount", 2);
  });
  h.Step();
  auto* bag = InventoryManager::Instance;
  bag->ClearInventory();
  EXPECT_EQ(h.Text("InventoryText"), "0/6");
  EXPECT_FALSE(bag->TakeOldest());
  bag->RemoveOre(ObjectType::bear, 1);  // already 0: nothing changes
  EXPECT_EQ(bag->currentCount, 0);
  EXPECT_EQ(bag->GetOreCount(ObjectType::bear), 0);
}

TEST(Inventory, PricesPerKind) {
  EXPECT_EQ(InventoryManager::orePrices.at(ObjectType::duck), 5);
  EXPECT_EQ(InventoryManager::orePrices.at(ObjectType::bear), 8);
  EXPECT_EQ(InventoryManager::orePrices.at(ObjectType::can), 5);
  EXPECT_EQ(InventoryManager::orePrices.size(), 10u);
}

}  // namespace
