/*
 * Drives the bag's sell panel by taps in a running scene, starting from a bag seeded in the saved
 * settings. One test puts the contents up for auction and follows the ores into the lots; the
 * other sells them on the spot and then opens the panel again with nothing to sell. Opening a
 * panel stops the game clock, so both tests also check that it runs again after the closing step.
 */
#include "game/trade/SellUIManager.h"

#include "game/flow/FlowManager.h"
#include "game/state/CurrencyManager.h"
#include "game/trade/AuctionManager.h"
#include "game/underground/InventoryManager.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::ObjectType;
using testing_support::SceneHarness;

// A bag of three cans and a ring, bought at 5 and 8 at the table; the auction asks 8 and 14.
SceneHarness WithBag() {
  // The counts per kind have to add up to CurrentCount: 3 + 1 = 4.
  return SceneHarness([](engine::PrefStore& p) {
    p.SetInt("TotalCapacity", 10);
    p.SetInt("can", 3);
    p.SetInt("ring", 1);
    p.SetInt("CurrentCount", 4);
  });
}
game::InventoryManager& Bag() { return *game::InventoryManager::Instance; }

TEST(SellUIManager, ShowsTheBagAndPutsItUpForAuction) {
  auto h = WithBag();
  h.Step();
  h.Tap("bagSellButton");
  h.Step();
  EXPECT_EQ(h.flow().gameTimeMultiplier, 0) << "a modal panel stops the clock";
  // Three cans at 5 and a ring at 8 make 23; the auction sum is 3 * 8 + 14 = 38.
  EXPECT_EQ(h.Text("BagSellTotal"), "Sell now: 23$");
  EXPECT_EQ(h.Text("BagSellAuctionTotal"), "At auction: 38$ in 00:10:00");
  EXPECT_EQ(h.Text("bagSellRowName"), "ring x1");  // the kinds in their order; the first row's
  EXPECT_FALSE(h.Active("BagSellEmpty"));

  h.Tap("bagAuctionButton");
  h.Step();
  EXPECT_TRUE(Bag().IsEmpty());
  EXPECT_TRUE(Bag().collection.empty()) << "the ores left the bag's order too";
  EXPECT_FALSE(h.Active("BagSellPanel"));
  EXPECT_TRUE(h.Active("AuctionPanel"));
  // One lot holds all ores of a kind, so the cans' total below is 3 * 8 = 24.
  auto& lots = h.scene().FindObjectOfType<game::AuctionManager>()->itemsData.items;
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_EQ(lots.at(0).ore, ObjectType::ring);
  EXPECT_EQ(lots.at(0).total, 14);
  EXPECT_EQ(lots.at(1).ore, ObjectType::can);
  EXPECT_EQ(lots.at(1).total, 24);
  EXPECT_NEAR(lots.at(1).time, 300, 1);
  EXPECT_TRUE(h.prefs().HasKey("dataAuction"));
  // The auction panel has replaced the sell panel, so the clock stays stopped until that one is
  // closed too.
  EXPECT_EQ(h.flow().gameTimeMultiplier, 0);
  h.Tap("closeAuction");
  h.Step();
  EXPECT_EQ(h.flow().gameTimeMultiplier, 1);
}

TEST(SellUIManager, SellNowPaysTheTablePricesAndTheFirstSaleStartsTheUpgradeHint) {
  auto h = WithBag();
  h.Step();
  int before = game::CurrencyManager::Instance->currentMoney;
  h.Tap("bagSellButton");
  h.Tap("bagSellNowButton");
  h.Step();
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, before + 23);
  EXPECT_TRUE(Bag().IsEmpty());
  EXPECT_TRUE(h.prefs().HasKey("FirstSell"));
  EXPECT_FALSE(h.Active("BagSellPanel")) << "the first sale makes way for the upgrade hint";
  EXPECT_EQ(h.flow().gameTimeMultiplier, 1);

  h.Tap("bagSellButton");  // an empty bag: the note, and neither button does anything
  h.Step();
  EXPECT_TRUE(h.Active("BagSellEmpty"));
  EXPECT_FALSE(h.Active("bagSellNowButton"));
  // Called directly rather than by a tap, so it is the method's own handling of an empty bag that
  // keeps the auction closed.
  h.scene().FindObjectOfType<game::SellUIManager>()->PutUpForAuction();
  EXPECT_FALSE(h.Active("AuctionPanel"));
}

}  // namespace
