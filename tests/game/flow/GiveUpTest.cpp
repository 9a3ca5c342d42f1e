#include "game/flow/FlowManager.h"

#include "game/missions/MissionManager.h"
#include "game/npc/Guard.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/player/ToolBehaviour.h"
#include "game/prison/CellProps.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "harness/SceneHarness.h"
#include "game/npc/NpcTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game::ReasonDie;
using testing_support::SceneHarness;

game::MovementController& Body() { return *game::PlayerDigger::instance->player; }

// Calls the guard and waits for his verdict: busted, or he turns back.
bool VisitBusts(SceneHarness& h) {
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  flow.CallGuardCheck();
  h.StepUntil([&] { return flow.isBusted || guard.currentState == game::GuardState::Returning; }, 30);
  return flow.isBusted;
}

struct Caught {
  const char* name;
  glm::vec3 at;
  bool boxOpen;
  int dirt;
  ReasonDie reason;
};
void PrintTo(const Caught& c, std::ostream* os) { *os << c.name; }
class GiveUpInTheCrawlLesson : public testing::TestWithParam<Caught> {};

// The lesson "crawl into the hole and come back" counts as done when he gives up after a bust;
// he is back in his cell, standing, and the next visit does not find him "outside".
TEST_P(GiveUpInTheCrawlLesson, CountsTheLessonDoneAndLeavesHimInHisCell) {
  const Caught& c = GetParam();
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("IndexMission", 15);
    p.SetInt("Pen", 1);
    p.SetInt("breaked1", 1);
  });
  h.Step(5);
  auto& flow = h.flow();
  auto* m = game::MissionManager::instance;
  ASSERT_EQ(m->indexMission, 15);
  flow.hiding->Interact();  // the pen under the bed
  if (c.boxOpen) flow.moveBox->Open();
  h.StepSeconds(1.5);
  Body().m_CharacterController->Teleport(c.at);
  flow.toilet->count = c.dirt;
  h.Step(2);
  ASSERT_TRUE(VisitBusts(h));
  ASSERT_EQ(flow.reasonDie, c.reason);

  flow.OnClickDie();
  h.StepSeconds(1.5);
  EXPECT_EQ(m->indexMission, 16) << "the lesson counts as done";
  EXPECT_TRUE(flow.triggerInside->isInside);
  EXPECT_FALSE(Body().Input_Crouch);
  EXPECT_FLOAT_EQ(Body().m_CharacterController->height(), Body().m_StandHeight);
  EXPECT_FALSE(m->arrow->gameObject()->activeSelf()) << "no arrow left from the done lesson";
  ASSERT_TRUE(h.StepUntil([&] { return !npctest::GuardOf(h).gameObject()->activeSelf(); }, 30));
  EXPECT_FALSE(VisitBusts(h)) << "in his cell with everything put away";
}

INSTANTIATE_TEST_SUITE_P(Where, GiveUpInTheCrawlLesson,
                         testing::Values(Caught{"inTheCrawlSpace", {1.5f, 0.02f, 5.2f}, true, 0, ReasonDie::outside},
                                         // Still within the cell volume: the open box is what he finds.
                                         Caught{"crouchedInTheHole", {1.5f, 0.02f, 4.15f}, true, 0, ReasonDie::box},
                                         Caught{"inTheCellWithDirt", {1.5f, 0.02f, 2.f}, false, 2, ReasonDie::toilet}),
                         [](const testing::TestParamInfo<Caught>& i) { return std::string(i.param.name); });

struct Upgrade {
  const char* name;
  bool shovelOwned;
  bool hiddenBefore;
  bool upgradeShovel;
};
void PrintTo(const Upgrade& u, std::ostream* os) { *os << u.name; }
class UpgradedToolUnderTheBed : public testing::TestWithParam<Upgrade> {};

// A tool bought from a trader arrives under the bed: hidden from the guard like the old one,
// and it is the upgraded one that comes back to the hand.
TEST_P(UpgradedToolUnderTheBed, IsHiddenFromTheGuardAndComesBackUpgraded) {
  const Upgrade& u = GetParam();
  SceneHarness h([&u](engine::PrefStore& p) {
    npctest::LateInChain(p);
    p.SetInt("Pen", 1);
    if (u.shovelOwned) p.SetInt("Shovel", 1);
  });
  h.Step(3);
  auto& flow = h.flow();
  auto* d = game::PlayerDigger::instance;
  if (u.hiddenBefore) {
    flow.hiding->Interact();
    h.StepSeconds(1);
  }
  game::ToolBehaviour* upgraded = u.upgradeShovel ? static_cast<game::ToolBehaviour*>(d->shovel) : d->breakBehaviour;
  const int level = upgraded->curIndexTool;
  d->UpdateTool(u.upgradeShovel);
  h.StepSeconds(1);
  EXPECT_EQ(upgraded->curIndexTool, level + 1);
  EXPECT_TRUE(flow.hiding->isHiding);
  EXPECT_TRUE(d->isHidingTool);
  EXPECT_EQ(flow.CheckInside(), ReasonDie::none);
  EXPECT_FALSE(VisitBusts(h)) << "the guard finds no tool";

  flow.hiding->Interact();
  h.StepSeconds(1);
  EXPECT_FALSE(d->isHidingTool);
  EXPECT_EQ(flow.CheckInside(), ReasonDie::tool) << "back in the hand, in view";
  EXPECT_EQ(upgraded->curIndexTool, level + 1);
  game::ToolBehaviour* inHand = u.shovelOwned ? static_cast<game::ToolBehaviour*>(d->shovel) : d->breakBehaviour;
  EXPECT_EQ(inHand->curParObj->transform().parent(), inHand->parTools) << "the tool is in the hand again";
}

INSTANTIATE_TEST_SUITE_P(Tools, UpgradedToolUnderTheBed,
                         testing::Values(Upgrade{"penInHand", false, false, false},
                                         Upgrade{"penAlreadyHidden", false, true, false},
                                         Upgrade{"shovelInHand", true, false, true},
                                         Upgrade{"shovelHiddenAndThePenUpgraded", true, true, false}),
                         [](const testing::TestParamInfo<Upgrade>& i) { return std::string(i.param.name); });

}  // namespace
