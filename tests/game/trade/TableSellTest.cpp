/*
 * Follows ores from the bag to the sale table and off it again by a sale, a bust or a restart. One
 * Interact lays one ore and saves the count of its kind under a "table" key, from which a
 * restarted scene lays the table again. The ores fly to their places, so the tests let time pass
 * before they read positions. The last test fills the table and compares the models' boxes in
 * world space.
 */
#include "game/trade/TableSell.h"

#include "game/missions/MissionManager.h"
#include "game/state/CurrencyManager.h"
#include "game/underground/InventoryManager.h"
#include "engine/render/MeshRenderer.h"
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
  // Four calls empty the bag of 3 + 1 ores, which makes the fifth one the call on an empty bag.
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
    // An ore rests at the height of minPos, while x may lie anywhere between minPos and maxPos;
    // the 1e-4 absorbs rounding.
    EXPECT_NEAR(p.y, table->minPos.y, 1e-4);
    EXPECT_GE(p.x, table->minPos.x - 1e-4);
    EXPECT_LE(p.x, table->maxPos.x + 1e-4);
  }

  h.Restart();
  h.Step();
  // The restart builds a new scene, so the table has to be looked up again; the old pointer
  // belongs to the scene before it.
  table = Table(h);
  EXPECT_EQ(table->objs.size(), 4u);
  EXPECT_EQ(table->GetPrice(), 23);
}

TEST(TableSell, SellingCreditsQuietlyEmptiesAndHandsTheOresBack) {
  auto h = WithBag();
  h.Step();
  auto* table = Table(h);
  for (int i = 0; i < 4; ++i) table->Interact();
  // A copy of the list, because selling empties the table's own. The ores themselves stay valid,
  // as they are switched off for reuse and not destroyed.
  auto laid = table->objs;
  int before = game::CurrencyManager::Instance->currentMoney;
  auto* guardHands = h.scene().CreateObject("GuardHands");
  guardHands->transform().SetPosition({3, 1, 0});
  table->Sell(&guardHands->transform());
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, before + 23);
  // The balance is already credited here, yet the text still shows the old amount.
  EXPECT_EQ(h.Text("MoneyText"), std::to_string(before)) << "the guard shows the money later";
  EXPECT_EQ(table->GetPrice(), 0);
  // The default of -1 tells a saved zero from a key that was never written.
  EXPECT_EQ(h.prefs().GetInt("tablecan", -1), 0);
  h.StepSeconds(0.6);
  for (auto* o : laid) {
    EXPECT_FALSE(o->gameObject()->activeSelf()) << "back in the pool";
    // A pooled ore has to come back at full size, or the next one laid from it would appear
    // shrunk.
    EXPECT_EQ(o->transform()->localScale(), glm::vec3(1.f));
  }
  // A sold-out table must still take new ores, and its tally per kind has to start again from
  // nothing.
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
  // Only the ring was laid, yet the can's key must exist and hold zero.
  EXPECT_EQ(h.prefs().GetInt("tablecan", -1), 0);
  // The bag was loaded kind by kind, so the ring went first.
  EXPECT_EQ(game::InventoryManager::Instance->GetOreCount(ObjectType::ring), 0) << "it does not go back to the bag";
  EXPECT_EQ(game::InventoryManager::Instance->currentCount, 3);
}

// A full table: two layers of slots, restored from the saved counts and then laid from the bag.
// No two ores' models share room, and each lies over the table top.
TEST(TableSell, AFullTableHasNoTwoOresInTheSameRoom) {
  // Five kinds of four are restored as 20 ores, and the bag adds 6 + 3 + 3 = 12, which gives the
  // 32 expected below.
  SceneHarness h([](engine::PrefStore& p) {
    for (const char* k : {"tableduck", "tableboot", "tablebear", "tablecup", "tableclock"}) p.SetInt(k, 4);
    p.SetInt("TotalCapacity", 20);
    p.SetInt("can", 6);
    p.SetInt("zippo", 3);
    p.SetInt("ring", 3);
    p.SetInt("CurrentCount", 12);
  });
  h.Step();
  TableSell* table = Table(h);
  for (int i = 0; i < 12; ++i) table->Interact();
  h.StepSeconds(0.5);  // the last ore has flown to its place
  ASSERT_EQ(table->objs.size(), 32u);

  struct Box {
    glm::vec3 lo, hi;
  };
  std::vector<Box> boxes;
  for (game::ItemCollect* o : table->objs) {
    auto* mr = o->gameObject()->GetComponent<engine::render::MeshRenderer>();
    ASSERT_TRUE(mr && mr->mesh);
    auto b = mr->mesh->bounds();
    glm::mat4 m = o->transform()->WorldMatrix();
    // The box starts inside out, so the first corner sets both its low and its high end.
    Box w{glm::vec3(1e9f), glm::vec3(-1e9f)};
    // The three bits of c pick one corner of the model's box: c = 5 takes the high x, the low y
    // and the high z. All eight are transformed, since a turned ore can have its world extremes at
    // any of them.
    for (int c = 0; c < 8; ++c) {
      glm::vec3 p((c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y, (c & 4) ? b.max.z : b.min.z);
      glm::vec3 q(m * glm::vec4(p, 1.f));
      w.lo = glm::min(w.lo, q), w.hi = glm::max(w.hi, q);
    }
    // The table's top: 0.9 x 0.6 around (2.35, 1.5), at 0.775.
    EXPECT_GE(w.lo.x, 1.9f);
    EXPECT_LE(w.hi.x, 2.8f);
    EXPECT_GE(w.lo.z, 1.2f);
    EXPECT_LE(w.hi.z, 1.8f);
    EXPECT_GE(w.lo.y, 0.775f - 1e-3f);
    boxes.push_back(w);
  }
  // Starting j after i compares each pair once and never an ore with itself: 32 * 31 / 2 = 496
  // pairs.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      // Two boxes are apart as soon as one axis separates them. The comparison includes equality,
      // so ores that merely touch, such as one layer resting on another, pass.
      bool apart = a.hi.x <= b.lo.x || b.hi.x <= a.lo.x || a.hi.y <= b.lo.y || b.hi.y <= a.lo.y ||
                   a.hi.z <= b.lo.z || b.hi.z <= a.lo.z;
      EXPECT_TRUE(apart) << "ores " << i << " and " << j << " overlap";
    }
}

}  // namespace
