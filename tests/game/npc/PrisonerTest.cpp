/*
 * Plays the trading prisoners through whole scenes: calling one over, buying what he holds out,
 * sending him home, and restarting to see what was kept. Each test builds its own harness, steps a
 * few frames so the scene settles, then finds its prisoner by name. Purchases and walks spread
 * over many frames, so the tests step until a condition holds before they check money, managers,
 * saved preferences and the prisoner's own state.
 */
#include "game/npc/Prisoner.h"

#include "game/npc/ObjectToBuy.h"
#include "game/player/MovementController.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/underground/InventoryManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "game/npc/NpcTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game::PrisonState;
using testing_support::SceneHarness;

void Rich(engine::PrefStore& p) { p.SetInt("CurrentMoney", 1000); }

// Calls him over and waits until he holds the next item out, frozen at the hang.
bool Offered(SceneHarness& h, game::Prisoner& p) {
  p.GoToSell();
  // The object being active is not enough: the animator must also stand at speed 0, so a test buys
  // only once the item is fully held out. giveObj is tested first because it may still be null.
  return h.StepUntil([&] { return p.giveObj && p.giveObj->activeSelf() && p.animator->speed == 0; }, 30);
}

TEST(Prisoner, BuyingABagSpendsItsPriceAppliesItOffersTheNextAndKeepsItAfterARestart) {
  SceneHarness h(Rich);
  h.Step(3);
  auto* tailor = npctest::PrisonerNamed(h, "Tailor");
  ASSERT_NE(tailor, nullptr);
  ASSERT_TRUE(Offered(h, *tailor)) << "he walks to his selling spot and holds the first bag out";
  EXPECT_EQ(tailor->currntState, PrisonState::sell);
  EXPECT_LT(glm::distance(tailor->transform()->position(), tailor->posSell->position()), 0.4f);
  auto* first = tailor->currentObj;
  ASSERT_EQ(first, tailor->objectToBuys[0]);
  const int price = first->properties().price;
  const int amount = first->properties().updateAmount;
  // Read before the purchase, since the check further down is for a rise by exactly updateAmount.
  const int capacity = game::InventoryManager::Instance->totalCapacity;

  first->Buy();
  // No frame is stepped after Buy, so the money has to be gone within the call itself; the
  // capacity and the saved level are checked only once the next bag is current.
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, 1000 - price);
  ASSERT_TRUE(h.StepUntil([&] { return tailor->currentObj == tailor->objectToBuys[1]; }, 5)) << "the bottles fly, then the next bag";
  EXPECT_EQ(game::InventoryManager::Instance->totalCapacity, capacity + amount);
  EXPECT_EQ(h.prefs().GetInt("updatebag", 0), 1);
  ASSERT_TRUE(h.StepUntil([&] { return tailor->giveObj->activeSelf() && tailor->animator->speed == 0; }, 5));

  // The empty setup writes no preferences, so the money and bag level checked below are those the
  // first run left behind.
  h.Restart([](engine::PrefStore&) {});
  h.Step(3);
  // The restart replaces the scene, so the earlier pointer must not be used again.
  tailor = npctest::PrisonerNamed(h, "Tailor");
  EXPECT_EQ(game::InventoryManager::Instance->totalCapacity, capacity + amount);
  EXPECT_EQ(tailor->indexUpdate, 1) << "the next level is on offer after a restart";
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, 1000 - price);
}

TEST(Prisoner, ShortMoneyChangesNothingButTheAlert) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("CurrentMoney", 1); });
  h.Step(3);
  auto* tailor = npctest::PrisonerNamed(h, "Tailor");
  ASSERT_TRUE(Offered(h, *tailor));
  tailor->currentObj->Buy();
  h.StepSeconds(2);
  EXPECT_TRUE(h.Active("AlertMoney"));
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, 1);
  // HasKey is stricter than reading the level: even a stored 0 would fail here.
  EXPECT_FALSE(h.prefs().HasKey("updatebag"));
  EXPECT_TRUE(tailor->giveObj->activeSelf()) << "the bag stays in his hand";
}

TEST(Prisoner, ShoesLevelThreeRunsAtSixAndAHalfAndASoldOutTrackStaysPut) {
  SceneHarness h(Rich);
  h.Step(3);
  auto* runner = npctest::PrisonerNamed(h, "Runner");
  ASSERT_EQ(runner->objectToBuys.size(), 3u);
  ASSERT_TRUE(Offered(h, *runner));
  for (int level = 1; level <= 3; ++level) {
    ASSERT_NE(runner->currentObj, nullptr);
    runner->currentObj->Buy();
    ASSERT_TRUE(h.StepUntil([&] { return h.prefs().GetInt("updateshoes", 0) == level; }, 5));
    // Leaves time for the next pair to be held out before the loop buys currentObj again, and
    // after the third for his hand to empty.
    h.StepSeconds(2.5);
  }
  auto* move = h.scene().FindObjectOfType<game::MovementController>();
  EXPECT_FLOAT_EQ(move->m_RunSpeed, 6.5f);
  EXPECT_FALSE(runner->giveObj && runner->giveObj->activeSelf()) << "after the last pair he holds nothing";

  // He is sent home and comes to rest first, so that isMoving staying false after GoToSell shows
  // he ignored the call.
  runner->QuitSell();
  ASSERT_TRUE(h.StepUntil([&] { return !runner->isMoving; }, 30));
  runner->GoToSell();
  EXPECT_EQ(runner->currntState, PrisonState::idle) << "sold out: he does not come";
  EXPECT_FALSE(runner->isMoving);
}

TEST(Prisoner, TheCookNeverRunsOutAndNeverSavesHisTrack) {
  SceneHarness h(Rich);
  h.Step(3);
  auto* cook = npctest::PrisonerNamed(h, "Cook");
  auto* energy = game::EnergyManager::Instance;
  ASSERT_TRUE(Offered(h, *cook));
  for (int i = 0; i < 4; ++i) {
    // Drained each round; otherwise the energy would still be full from the last meal and the wait
    // below would pass at once.
    energy->currentEnergy = 1;
    int before = game::CurrencyManager::Instance->currentMoney;
    cook->currentObj->Buy();
    ASSERT_TRUE(h.StepUntil([&] { return energy->currentEnergy == energy->maxEnergy; }, 5));
    EXPECT_LT(game::CurrencyManager::Instance->currentMoney, before);
    ASSERT_TRUE(h.StepUntil([&] { return cook->giveObj && cook->giveObj->activeSelf() && cook->animator->speed == 0; }, 5))
        << "there is always more food";
  }
  EXPECT_FALSE(h.prefs().HasKey("updatefill_energy"));
}

// Each track's purchase as the dashboards name it: "Upgrade_" and the track's member, with the
// level just bought; the cook's food always level 1 (his track is never counted), and the
// trainer's energy none at all.
TEST(Prisoner, EachTrackReportsItsUpgradeWithTheLevelBought) {
  const struct {
    const char* prisoner;
    std::vector<std::string> calls;
  } cases[] = {
      {"PenTrader", {"Upgrade:Wall1", "Upgrade:Wall2"}},    {"ShovelTrader", {"Upgrade:UnderBed1", "Upgrade:UnderBed2"}},
      {"Cook", {"Upgrade:Food1", "Upgrade:Food1"}},         {"Tailor", {"Upgrade:Bag1", "Upgrade:Bag2"}},
      {"Runner", {"Upgrade:Shoes1", "Upgrade:Shoes2"}},     {"Trainer", {}},
  };
  SceneHarness h(Rich);
  h.Step(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prisoner);
    auto* p = npctest::PrisonerNamed(h, c.prisoner);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->objectToBuys.size(), 2u);
    p->currentObj = p->objectToBuys[0];  // held out (the shovel trader comes with a later lesson)
    testing_support::RecordingAnalytics events;
    p->analytics = &events;
    // Two claims run with no frame between them, so the level must advance inside the call: the
    // tailor reports Bag1, then Bag2.
    p->OnClaim();
    p->OnClaim();
    EXPECT_EQ(events.calls, c.calls);
    // The recorder dies at the end of this pass, so the prisoner must let go of it first.
    p->analytics = nullptr;
  }
}

TEST(Prisoner, SeatedAtLunchHeIgnoresTheApproachButLeavingSendsHimHome) {
  SceneHarness h;
  h.Step(3);
  auto* tailor = npctest::PrisonerNamed(h, "Tailor");
  tailor->SwitchState(PrisonState::sit);
  tailor->GoToSell();
  EXPECT_EQ(tailor->currntState, PrisonState::sit);
  tailor->QuitSell();
  EXPECT_EQ(tailor->currntState, PrisonState::idle);
  ASSERT_TRUE(h.StepUntil([&] { return !tailor->isMoving; }, 30));
  EXPECT_LT(glm::distance(tailor->transform()->position(), tailor->posIdle->position()), 0.4f);
}

TEST(Prisoner, IdleAlternatesStandingAndPushUpsEveryFiveSeconds) {
  SceneHarness h;
  h.Step(3);
  auto* cook = npctest::PrisonerNamed(h, "Cook");
  cook->SwitchState(PrisonState::idle);
  ASSERT_TRUE(h.StepUntil([&] { return !cook->isMoving; }, 10));
  EXPECT_FALSE(cook->animator->GetBool("push"));
  // The extra 0.2 s puts the checks just past each change, at about 5.2 s and 10.2 s.
  h.StepSeconds(5.2);
  EXPECT_TRUE(cook->animator->GetBool("push"));
  h.StepSeconds(5);
  EXPECT_FALSE(cook->animator->GetBool("push"));
  cook->SwitchState(PrisonState::sit);
  // Six seconds from about 10.2 s reach 16.2 s, past the change due at 15 s, so a routine still
  // running would have him pushing up by now.
  h.StepSeconds(6);
  EXPECT_FALSE(cook->animator->GetBool("push")) << "the routine stops with the state";
}

}  // namespace
