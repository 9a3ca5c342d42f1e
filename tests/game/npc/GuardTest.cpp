/*
 * Drives visits of the guard to the player's cell through the harness and checks how each one
 * ends: ores bought, a fault found, or nothing to do and a walk back. A visit begins when the
 * guardback countdown runs out or when CallGuardCheck is called. The tests then step frames until
 * the guard's currentState or the flow's isBusted shows the stage they wait for. Doors, table,
 * toilet, clock and countdown are all reached through the FlowManager, so a test prepares them
 * there before the guard arrives and reads the outcome from the same place.
 */
#include "game/npc/Guard.h"

#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/Doors.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/state/CurrencyManager.h"
#include "game/trade/TableSell.h"
#include "game/underground/InventoryManager.h"
#include "harness/SceneHarness.h"
#include "game/npc/NpcTestSupport.h"
#include "services/AdView.h"

#include <gtest/gtest.h>

namespace {

using game::GuardState;
using game::ReasonDie;
using testing_support::SceneHarness;
using E = game::TimeDurationEventName;

// Seeds the saved values that a bag of four ores needs. The counts per kind and CurrentCount have
// to agree, here 3 + 1 = 4, and stay within TotalCapacity. The harness is returned as an unnamed
// temporary, so it is built directly in the caller's variable without a copy or a move.
SceneHarness WithOresInBag(int dollars = 0) {
  return SceneHarness([dollars](engine::PrefStore& p) {
    npctest::LateInChain(p);
    p.SetInt("CurrentDollar", dollars);
    p.SetInt("TotalCapacity", 10);
    p.SetInt("can", 3);
    p.SetInt("ring", 1);
    p.SetInt("CurrentCount", 4);
  });
}

TEST(Guard, VisitToACleanCellWithOresOnTheTableSellsForExactlyTheTablesPrice) {
  auto h = WithOresInBag();
  h.Step(3);  // the first frames place everything (the guard hides, the cell volume sees the player)
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  EXPECT_FALSE(guard.gameObject()->activeSelf()) << "away until summoned";
  // Each Interact moves one ore from the bag to the table, so four calls empty the bag: 3 cans at
  // $5 and 1 ring at $8 make 15 + 8 = 23.
  for (int i = 0; i < 4; ++i) flow.tableSell->Interact();
  const int price = flow.tableSell->GetPrice();
  ASSERT_EQ(price, 23);

  // The countdown runs out: he appears at his post and walks over.
  flow.StartTimeEvent(E::guardback);
  flow.timeEventDuration = 2;
  ASSERT_TRUE(h.StepUntil([&] { return guard.gameObject()->activeSelf(); }, 5));
  EXPECT_EQ(guard.currentState, GuardState::Idle) << "reads Idle on the way";
  ASSERT_TRUE(h.StepUntil([&] { return guard.currentState == GuardState::Selling; }, 20)) << "he reaches the cell";
  EXPECT_LT(glm::distance(guard.transform()->position(), guard.posTarget->position()), 0.4f);
  EXPECT_TRUE(h.Active("SellUi"));
  EXPECT_EQ(h.Text("SellItemsText"), "Ring x1   $8 each   $8\nCan x3   $5 each   $15") << "his offer, kind by kind";
  EXPECT_EQ(h.Text("SellPriceText"), "Total: $23");
  EXPECT_TRUE(flow.playerDoor->isOpen);
  EXPECT_FALSE(flow.tableSell->col->enabled()) << "nothing more goes on the table while he buys";

  // Taken before the sale because the same sum is checked twice: right after Sell, and again once
  // he has left, which shows that claiming the takings pays nothing more.
  const int before = game::CurrencyManager::Instance->currentMoney;
  flow.Sell();
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, before + price);
  EXPECT_FALSE(h.Active("SellUi"));
  EXPECT_EQ(guard.currentState, GuardState::Giving);
  // Giving begins with the sale itself, so the state alone does not tell when the takings are held
  // out. The visible giveObj together with the stopped animator does.
  ASSERT_TRUE(h.StepUntil([&] { return guard.giveObj->activeSelf() && guard.animator->speed == 0; }, 5))
      << "he holds the takings out and waits";
  h.StepSeconds(2);
  EXPECT_EQ(guard.currentState, GuardState::Giving) << "still waiting for the player";

  flow.ClaimGuardGiving();
  EXPECT_EQ(guard.currentState, GuardState::Idle);
  EXPECT_TRUE(h.Active("SellDonePop"));
  // The claim puts him back to Idle and he turns to go only later, so Returning has to be awaited.
  // After a sale the countdown left running is buying, where a visit that sells nothing leaves
  // guardback.
  ASSERT_TRUE(h.StepUntil([&] { return guard.currentState == GuardState::Returning; }, 5));
  EXPECT_EQ(flow.currentTimeEvent, E::buying);
  EXPECT_TRUE(flow.isCountingEvent);
  ASSERT_TRUE(h.StepUntil([&] { return !guard.gameObject()->activeSelf(); }, 20)) << "back at his post he is gone";
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, before + price);
}

// The takings of a sale are owed until they are taken: a game left while he held them out has
// him bring them to the cell at the next start (the money was paid at the sale, once), and the
// lesson that waits for them can go on.
TEST(Guard, TakingsNotTakenBeforeAQuitAreBroughtAtTheNextStart) {
  auto h = WithOresInBag();
  h.Step(3);
  for (int i = 0; i < 4; ++i) h.flow().tableSell->Interact();
  h.flow().StartTimeEvent(E::guardback);
  h.flow().timeEventDuration = 2;
  ASSERT_TRUE(h.StepUntil([&] { return npctest::GuardOf(h).currentState == GuardState::Selling; }, 25));
  h.flow().Sell();
  const int paid = game::CurrencyManager::Instance->currentMoney;

  h.Restart();
  h.Step(1);
  // Looked up after the restart, not before it, so that the reference belongs to the scene that is
  // now running. No countdown is started and no knock is made here: the unclaimed takings alone
  // bring him.
  auto& guard = npctest::GuardOf(h);
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, paid);
  ASSERT_TRUE(h.StepUntil([&] { return guard.giveObj->activeSelf() && guard.animator->speed == 0; }, 25))
      << "he comes with them and holds them out";
  EXPECT_EQ(guard.currentState, GuardState::Giving);
  EXPECT_LT(glm::distance(guard.transform()->position(), guard.posTarget->position()), 0.4f);
  EXPECT_TRUE(h.flow().playerDoor->isOpen) << "within reach";
  h.flow().ClaimGuardGiving();
  EXPECT_TRUE(h.Active("SellDonePop"));
  EXPECT_EQ(game::CurrencyManager::Instance->recentAddMoney, 23) << "what the sale brought, shown again";
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, paid) << "paid once";

  // This second restart comes after the claim. If taking the money did not clear what is owed, he
  // would be active again and bring it once more.
  h.Restart();
  h.Step(3);
  EXPECT_FALSE(npctest::GuardOf(h).gameObject()->activeSelf()) << "nothing is owed any more";
}

TEST(Guard, SpotlessCellAndEmptyTableSendHimBackWithANewCountdownAndTheDoorClosed) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  // Opened beforehand so that the closed door at the end is the work of the visit and not just the
  // state the scene started in.
  flow.playerDoor->Open();
  flow.CallGuardCheck();
  ASSERT_TRUE(h.StepUntil([&] { return guard.currentState == GuardState::Returning; }, 20));
  EXPECT_FALSE(flow.isBusted);
  EXPECT_EQ(flow.currentTimeEvent, E::guardback);
  EXPECT_TRUE(flow.isCountingEvent);
  EXPECT_FLOAT_EQ(flow.timeEventDuration, 120);
  EXPECT_FALSE(flow.playerDoor->isOpen);
}

// One fault, or a set of faults, with the reason the guard must give for it. The text is compared
// whole with the one on screen, so a change of wording in the game has to be made here too.
struct BustCase {
  const char* name;
  ReasonDie reason;
  const char* text;
  // Runs after the bag and table are filled and before the guard is called, so it can change the
  // flow freely without setting off an inspection itself.
  std::function<void(game::FlowManager&)> spoil;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BustCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BustCase& c, std::ostream* os) { *os << c.name; }

class GuardBusts : public testing::TestWithParam<BustCase> {};

// Runs one visit per case up to the bust, then accepts the loss. Bag, table, box and toilet must
// be back to empty or closed, while money, dollars, capacity and the day stay as they were. The
// bag is left at 3 and the dollars at 7 on purpose: with zeros, neither a reset nor a kept value
// could be told from no change.
TEST_P(GuardBusts, FindsTheFaultAndAcceptingTheLossResetsTheDigOnly) {
  const BustCase& c = GetParam();
  auto h = WithOresInBag(7);
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  flow.tableSell->Interact();  // one can on the table, three things left in the bag
  ASSERT_EQ(game::InventoryManager::Instance->currentCount, 3);
  c.spoil(flow);
  const int money = game::CurrencyManager::Instance->currentMoney;
  const float clock = flow.uiElapsedTime;

  flow.CallGuardCheck();
  ASSERT_TRUE(h.StepUntil([&] { return flow.isBusted; }, 20));
  EXPECT_EQ(flow.reasonDie, c.reason);
  EXPECT_EQ(h.Text("BustedText"), c.text);
  EXPECT_TRUE(h.Active("Busted"));
  EXPECT_EQ(flow.gameTimeMultiplier, 0) << "the clock stands still";
  if (c.reason == ReasonDie::outside)
    EXPECT_FALSE(flow.playerDoor->isOpen) << "found outside: the door is not touched";
  else
    EXPECT_TRUE(flow.playerDoor->isOpen) << "found at the cell: he opened the door";

  flow.OnClickDie();
  h.StepSeconds(1.5);  // the box slides back over the hole
  EXPECT_FALSE(flow.isBusted);
  EXPECT_FALSE(h.Active("Busted"));
  EXPECT_EQ(flow.gameTimeMultiplier, 1);
  EXPECT_EQ(game::InventoryManager::Instance->currentCount, 0);
  EXPECT_EQ(game::InventoryManager::Instance->totalCapacity, 10) << "capacity is kept";
  EXPECT_EQ(flow.tableSell->GetPrice(), 0);
  EXPECT_FALSE(flow.moveBox->isOpen);
  EXPECT_TRUE(flow.toilet->IsSafe());
  EXPECT_EQ(guard.currentState, GuardState::Returning);
  EXPECT_EQ(game::CurrencyManager::Instance->currentMoney, money);
  EXPECT_EQ(game::CurrencyManager::Instance->currentDollar, 7);
  EXPECT_EQ(flow.dayCount, 1);
  // The clock was read before his walk, so it may have moved on. At one game minute per real
  // second, up to 20 s of walking and 1.5 s after the loss give 21.5, which is within 25.
  EXPECT_NEAR(flow.uiElapsedTime, clock, 25) << "the clock goes on from where he caught the player";
  auto spawn = flow.playerSpawn->position();
  EXPECT_LT(glm::distance(flow.playerDigger->transform()->position(), spawn), 0.3f);
}

// The first cases overlap to pin down the order of the faults: tool wins over box and toilet, and
// box wins over toilet. The lambda at the end turns each name into the test's suffix, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Reasons, GuardBusts,
    testing::Values(
        BustCase{"tool", ReasonDie::tool, "Guard found you holding a tool.",
                 [](game::FlowManager& f) {
                   // Both flags are needed for this fault: the pen has been claimed, and it is not
                   // hidden at the moment he looks.
                   f.playerDigger->isClaimedPen = true;
                   f.hiding->isHiding = false;
                   // Everything else wrong too: the tool is what he names.
                   f.moveBox->Open();
                   f.toilet->count = 2;
                 }},
        BustCase{"box", ReasonDie::box, "Guard found the hole in the wall.",
                 [](game::FlowManager& f) {
                   // The dirt is added as well, so the case fails if the toilet is ever judged
                   // before the hole.
                   f.moveBox->Open();
                   f.toilet->count = 2;
                 }},
        BustCase{"toilet", ReasonDie::toilet, "Guard found dirt in the toilet.",
                 [](game::FlowManager& f) { f.toilet->count = 1; }},
        BustCase{"outside", ReasonDie::outside, "Guard found you outside the cell.",
                 [](game::FlowManager& f) { f.triggerInside->isInside = false; }}),
    [](const testing::TestParamInfo<BustCase>& i) { return std::string(i.param.name); });

// Covers the start by countdown, where the GuardBusts cases all start by a knock.
TEST(Guard, OutsideWhenTheCountdownEndsIsBustedBeforeHeWalks) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  flow.triggerInside->isInside = false;
  flow.StartTimeEvent(E::guardback);
  flow.timeEventDuration = 1;
  ASSERT_TRUE(h.StepUntil([&] { return flow.isBusted; }, 5));
  EXPECT_EQ(flow.reasonDie, ReasonDie::outside);
  EXPECT_FALSE(npctest::GuardOf(h).isMoving) << "no walk: caught at once";
}

TEST(Guard, RevivesRefuseShortDollarsAndAnUnwatchedAdAndThenResumeWithoutANewInspection) {
  SceneHarness h([](engine::PrefStore& p) {
    npctest::LateInChain(p);
    // One short of the price. Adding 1 later makes 20, and the balance of 0 after the revive shows
    // that exactly 20 was taken.
    p.SetInt("CurrentDollar", 19);
  });
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  // Stays at 1 to the end of the test, since no step cleans it. That makes it a fault the guard
  // could find again after the revive.
  flow.toilet->count = 1;
  flow.CallGuardCheck();
  ASSERT_TRUE(h.StepUntil([&] { return flow.isBusted; }, 20));

  flow.ReviveByMoney();
  EXPECT_TRUE(flow.isBusted) << "19 dollars are not enough";
  EXPECT_TRUE(h.Active("AlertDollar"));
  flow.OnClickRevive();
  h.StepSeconds(1.2);  // the lead-in, then the house ad
  auto* adView = h.scene().FindObjectOfType<services::AdView>();
  ASSERT_TRUE(adView && adView->showing());
  adView->Close();  // before its end
  h.Step(3);
  EXPECT_TRUE(flow.isBusted) << "an ad closed early, no reward";
  EXPECT_EQ(flow.gameTimeMultiplier, 0);

  // The bust is still open after both refusals, so the same ReviveByMoney call can now succeed
  // without a new visit.
  game::CurrencyManager::Instance->AddDollarNoUi(1);
  flow.ReviveByMoney();
  EXPECT_FALSE(flow.isBusted);
  EXPECT_EQ(game::CurrencyManager::Instance->currentDollar, 0);
  EXPECT_EQ(flow.gameTimeMultiplier, 1);
  EXPECT_EQ(guard.currentState, GuardState::Returning) << "empty table: he leaves";
  EXPECT_FALSE(flow.toilet->IsSafe()) << "a revive resets nothing";
  h.StepSeconds(5);
  EXPECT_FALSE(flow.isBusted) << "the same dirt is not held against him again on this visit";
}

TEST(Guard, KnockingWhileHeInspectsDoesNothingAndWhileHeWalksSendsHimAgain) {
  auto h = WithOresInBag();
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  // With an ore on the table he stops at Selling, which gives the last part of the test a state to
  // knock in. An empty table would send him straight back.
  flow.tableSell->Interact();
  // The countdown serves as a probe: StartTimeEvent turns isCountingEvent on, and a knock that is
  // accepted turns it off. It is started anew before each knock, so every check shows the effect
  // of that one knock.
  flow.StartTimeEvent(E::guardback);
  flow.CallGuardCheck();
  EXPECT_FALSE(flow.isCountingEvent) << "the knock stops the countdown";
  h.StepSeconds(0.5);
  ASSERT_EQ(guard.currentState, GuardState::Idle);
  flow.StartTimeEvent(E::guardback);
  flow.CallGuardCheck();
  EXPECT_FALSE(flow.isCountingEvent) << "on his way he reads Idle: the knock counts again";
  ASSERT_TRUE(h.StepUntil([&] { return guard.currentState == GuardState::Selling; }, 20));
  // Same probe with the opposite result: isCountingEvent staying true means the knock was ignored,
  // and the state check confirms that the sale was not broken off.
  flow.StartTimeEvent(E::guardback);
  flow.CallGuardCheck();
  EXPECT_TRUE(flow.isCountingEvent) << "while he sells a knock does nothing";
  EXPECT_EQ(guard.currentState, GuardState::Selling);
}

}  // namespace
