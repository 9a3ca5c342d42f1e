#include "game/npc/Guard.h"

#include "engine/anim/Animator.h"
#include "game/prison/Doors.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/trade/TableSell.h"
#include "harness/SceneHarness.h"
#include "game/npc/NpcTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game::GuardState;
using game::ReasonDie;
using testing_support::SceneHarness;
using E = game::TimeDurationEventName;

void StartLunch(SceneHarness& h) {
  auto& flow = h.flow();
  flow.uiElapsedTime = 720 - 0.001f;
  flow.lastSecond = -1;
  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::lunch; }, 2));
}

bool AtLunchSpot(game::Guard& g) {
  return g.currentState == GuardState::Lunch && !g.isMoving &&
         glm::distance(g.transform()->position(), g.posLunch->position()) < 0.5f;
}

struct Knock {
  const char* name;
  bool fromOutside;  // the player knocks on the bars from the corridor
  bool dirt;
};
void PrintTo(const Knock& k, std::ostream* os) { *os << k.name; }
class KnockAtLunch : public testing::TestWithParam<Knock> {};

// Lunch is the time he may be out of his cell: a knock then brings the guard to look the cell
// over as he does at lunch, and sends him back to his lunch spot, not home for the day.
TEST_P(KnockAtLunch, TheGuardInspectsTheCellAndGoesBackToHisLunchSpot) {
  const Knock& k = GetParam();
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  StartLunch(h);
  ASSERT_TRUE(h.StepUntil([&] { return AtLunchSpot(guard); }, 30));
  if (k.fromOutside) {
    game::PlayerDigger::instance->player->m_CharacterController->Teleport({1.5f, 0.02f, -1.5f});
    h.Step(2);
    ASSERT_FALSE(flow.triggerInside->isInside);
  }
  if (k.dirt) flow.toilet->count = 3;

  flow.CallGuardCheck();
  h.Step();
  EXPECT_FALSE(flow.isBusted) << "being out of the cell at lunch is allowed";
  EXPECT_EQ(flow.currentTimeEvent, E::lunch);
  EXPECT_TRUE(flow.isCountingEvent) << "the lunch countdown goes on";
  // He walks over, looks the cell over and turns back to lunch, or catches the player.
  ASSERT_TRUE(h.StepUntil([&] { return flow.isBusted || (guard.currentState == GuardState::Lunch && guard.isMoving); }, 30));
  if (k.dirt) {
    EXPECT_TRUE(flow.isBusted);
    EXPECT_EQ(flow.reasonDie, ReasonDie::toilet) << "what he finds in the cell still counts";
    return;
  }
  EXPECT_FALSE(flow.isBusted);
  flow.toilet->count = 2;  // dug again behind his back: he has had his look for this visit
  ASSERT_TRUE(h.StepUntil([&] { return AtLunchSpot(guard); }, 30)) << "back to his lunch spot";
  h.Step(2);
  EXPECT_FALSE(flow.isBusted);
  EXPECT_TRUE(guard.gameObject()->activeSelf());
  EXPECT_TRUE(flow.playerDoor->isOpen);
  EXPECT_EQ(flow.currentTimeEvent, E::lunch);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnockAtLunch,
                         testing::Values(Knock{"fromTheCell", false, false}, Knock{"fromTheCorridor", true, false},
                                         Knock{"withDirtInTheToilet", false, true}),
                         [](const testing::TestParamInfo<Knock>& i) { return std::string(i.param.name); });

// Caught at lunch and revived: he does not hold the same fault against the player again, and
// lunch goes on with him at his spot.
TEST(GuardAtLunch, ARevivedPlayerIsNotCaughtAgainForTheSameFault) {
  SceneHarness h([](engine::PrefStore& p) {
    npctest::LateInChain(p);
    p.SetInt("CurrentDollar", 20);
  });
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  flow.toilet->count = 2;
  StartLunch(h);
  ASSERT_TRUE(h.StepUntil([&] { return flow.isBusted; }, 30)) << "the lunch inspection finds the dirt";
  ASSERT_EQ(flow.reasonDie, ReasonDie::toilet);
  flow.ReviveByMoney();
  ASSERT_FALSE(flow.isBusted);
  ASSERT_TRUE(h.StepUntil([&] { return AtLunchSpot(guard); }, 30));
  h.StepSeconds(2);
  EXPECT_FALSE(flow.isBusted);
  EXPECT_TRUE(guard.gameObject()->activeSelf()) << "he stays for lunch";
  EXPECT_EQ(flow.currentTimeEvent, E::lunch);
}

void OresOnTheTable(engine::PrefStore& p) {
  npctest::LateInChain(p);
  p.SetInt("TotalCapacity", 10);
  p.SetInt("can", 3);
  p.SetInt("CurrentCount", 3);
}

// Sells the table to the guard and waits until he holds the takings out.
void SellAndWaitForTheTakings(SceneHarness& h) {
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  h.Step(3);
  flow.tableSell->Interact();
  flow.CallGuardCheck();
  ASSERT_TRUE(h.StepUntil([&] { return guard.currentState == GuardState::Selling; }, 20));
  flow.Sell();
  ASSERT_TRUE(h.StepUntil([&] { return guard.giveObj->activeSelf() && guard.animator->speed == 0; }, 5));
}

void ExpectLunchGoesOnWithTheGuardAtHisSpot(SceneHarness& h) {
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  ASSERT_TRUE(h.StepUntil([&] { return AtLunchSpot(guard); }, 30)) << "after the hand-over he goes to lunch";
  EXPECT_EQ(flow.currentTimeEvent, E::lunch) << "nothing replaced the lunch countdown";
  EXPECT_TRUE(flow.isCountingEvent);
  EXPECT_TRUE(flow.playerDoor->isOpen);
  EXPECT_FALSE(flow.isBusted);
  flow.eventTime = flow.timeEventDuration - 1;
  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::afterlunch; }, 5)) << "and lunch ends as usual";
}

TEST(HandOverAtLunch, LunchStartingWhileHeHoldsOutTheTakings) {
  SceneHarness h(OresOnTheTable);
  SellAndWaitForTheTakings(h);
  StartLunch(h);
  h.StepSeconds(2);
  EXPECT_EQ(npctest::GuardOf(h).currentState, GuardState::Giving) << "he waits for the player to take them";
  h.flow().ClaimGuardGiving();
  ExpectLunchGoesOnWithTheGuardAtHisSpot(h);
}

TEST(HandOverAtLunch, LunchStartingInTheSecondBeforeHeLeaves) {
  SceneHarness h(OresOnTheTable);
  SellAndWaitForTheTakings(h);
  auto& flow = h.flow();
  // The hand-over ends half a game minute before noon: he would leave one real second later.
  npctest::GuardOf(h).animator->AddListener("DoneGiving", [&flow] {
    flow.uiElapsedTime = 720 - 0.5f;
    flow.lastSecond = -1;
  });
  flow.ClaimGuardGiving();
  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::lunch; }, 10));
  h.StepSeconds(1.5);
  ExpectLunchGoesOnWithTheGuardAtHisSpot(h);
}

}  // namespace
