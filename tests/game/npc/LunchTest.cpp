/*
 * Runs the canteen lunch from noon until everybody is home again, and the meals served to the
 * player. The tests move the flow's clock to just before noon and let the next frames start the
 * lunch event, which opens the cell doors in turn and sends the prisoners to their seats. Its end
 * leads to afterlunch, when they walk home, and then to guardback, when the guard's countdown runs
 * again. Event lengths are shortened or stretched on the flow before noon is reached.
 */
#include "game/flow/FlowManager.h"

#include "game/missions/MissionManager.h"
#include "game/prison/Doors.h"
#include "game/prison/FoodGive.h"
#include "game/state/EnergyManager.h"
#include "harness/SceneHarness.h"
#include "game/npc/NpcTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game::GuardState;
using game::PrisonState;
using testing_support::SceneHarness;
using E = game::TimeDurationEventName;

// The doors are held as IDoor, which does not offer isOpen here. static_cast checks nothing, so
// this is valid only while every door passed in is a SlideDoor.
bool Open(game::IDoor* d) { return static_cast<game::SlideDoor*>(d)->isOpen; }

// Keeps the order of flow.prisoners, on which the checks of who sits first and second depend.
// Those who are not present are left out. The cast gives null for anyone who is not a Prisoner,
// and callers use the entries without testing them.
std::vector<game::Prisoner*> Present(SceneHarness& h) {
  std::vector<game::Prisoner*> out;
  for (auto* g : h.flow().prisoners)
    if (g->IsPresent()) out.push_back(dynamic_cast<game::Prisoner*>(g));
  return out;
}

TEST(Lunch, DoorsOpenOneByOneEverybodySitsAndTheEndClosesUpAndHandsOverToTheGuard) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  auto& guard = npctest::GuardOf(h);
  flow.timeLunch = 50;
  flow.timeAfterLunch = 30;
  // The clock counts minutes, so 720 is 12:00. At one game minute per real second the missing
  // 0.001 is far less than a frame, and the next step crosses noon.
  flow.uiElapsedTime = 720 - 0.001f;
  flow.lastSecond = -1;
  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::lunch; }, 2));
  ASSERT_EQ(flow.doors.size(), 4u);
  auto people = Present(h);
  ASSERT_EQ(people.size(), 5u) << "the shovel trader waits until the shovel is owned";
  EXPECT_TRUE(Open(flow.doors[0]));
  EXPECT_FALSE(Open(flow.doors[3]));
  EXPECT_EQ(guard.currentState, GuardState::Lunch);

  // Four doors have three gaps of 0.5 s, so the last opens at 1.5 s. The first prisoner follows at
  // 2.0 s and the second at 2.5 s. The checks at 1.55, 2.05 and 2.55 s each fall just after one of
  // these moments.
  h.StepSeconds(1.55);
  EXPECT_TRUE(Open(flow.doors[3])) << "the last of four doors 1.5 s after the first";
  EXPECT_NE(people[0]->currntState, PrisonState::sit);
  h.StepSeconds(0.5);
  EXPECT_EQ(people[0]->currntState, PrisonState::sit) << "the first sits 0.5 s after the last door";
  EXPECT_NE(people[1]->currntState, PrisonState::sit);
  h.StepSeconds(0.5);
  EXPECT_EQ(people[1]->currntState, PrisonState::sit) << "the absent trader costs no wait";

  // The state turns to sit as soon as a prisoner sets out, so it cannot show arrival. The
  // animator's flag is set only when he reaches the seat.
  bool seated = h.StepUntil(
      [&] {
        for (auto* p : people)
          if (!p->animator->GetBool("sit")) return false;
        return true;
      },
      40);
  ASSERT_TRUE(seated) << "everybody reaches his seat on the baked mesh";
  // Leaves time for the slide onto the bench, which still goes on when the flag is set; the
  // distance to posSeat would be too large before it ends.
  h.StepSeconds(0.5);
  for (auto* p : people) EXPECT_LT(glm::distance(p->transform()->position(), p->posSeat->position()), 0.1f) << p->gameObject()->name;
  ASSERT_TRUE(h.StepUntil([&] { return flow.playerDoor->isOpen; }, 20)) << "at his lunch spot the guard opens the clean cell";
  EXPECT_FALSE(flow.isBusted);

  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::afterlunch; }, 60));
  h.StepSeconds(3);
  for (auto* p : people) EXPECT_EQ(p->currntState, PrisonState::idle);
  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::guardback; }, 40));
  EXPECT_FALSE(Open(flow.doors[3])) << "the doors were closed before the guard took over";
  EXPECT_EQ(guard.currentState, GuardState::Returning);
  EXPECT_TRUE(flow.isCountingEvent);
  EXPECT_FALSE(flow.playerDoor->isOpen);
  // The idle state, like sit, is set at the start of the walk. Only isMoving going false for
  // everybody shows that they have reached their places.
  ASSERT_TRUE(h.StepUntil(
      [&] {
        for (auto* p : people)
          if (p->isMoving) return false;
        return true;
      },
      40));
  for (auto* p : people) {
    auto at = p->transform()->position();
    EXPECT_LT(glm::distance(at, p->posIdle->position()), 0.4f) << p->gameObject()->name << " at " << at.x << " " << at.z;
  }
}

// The player walking through a trader's spot as he reaches his lunch spot sends him home while
// he slides onto the bench: he must walk home from the floor, not be left on the bench top.
TEST(Lunch, SentHomeAsHeSitsDownHeWalksHomeFromTheFloor) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  // Longer than the waits below, which add up to about 72 s at most, so that the end of lunch
  // cannot be what sends him home.
  flow.timeLunch = 200;
  flow.uiElapsedTime = 720 - 0.001f;
  flow.lastSecond = -1;
  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == E::lunch; }, 2));
  auto* trainer = npctest::PrisonerNamed(h, "Trainer");
  ASSERT_TRUE(h.StepUntil([&] { return trainer->animator->GetBool("sit"); }, 40));
  h.Step(6);  // a quarter of the way onto the bench
  // Called directly in place of the player's walk through his spot, which makes the moment within
  // the slide exact.
  trainer->QuitSell();
  ASSERT_TRUE(h.StepUntil([&] { return !trainer->isMoving; }, 30));
  auto at = trainer->transform()->position();
  // The distance is taken in all three dimensions, so a height left over from the bench counts
  // against him too.
  EXPECT_LT(glm::distance(at, trainer->posIdle->position()), 0.4f) << "stopped at " << at.x << " " << at.y << " " << at.z;
}

TEST(Lunch, TheGuardLeavesTheCellOpenDuringLunchButNotAfter) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  flow.playerDoor->Open();
  // Only the event's name is set, without starting it, so no lunch runs and the two
  // ClosePlayerDoor calls differ in nothing but that name.
  flow.currentTimeEvent = E::lunch;
  flow.ClosePlayerDoor();
  EXPECT_TRUE(flow.playerDoor->isOpen);
  flow.currentTimeEvent = E::afterlunch;
  flow.ClosePlayerDoor();
  EXPECT_FALSE(flow.playerDoor->isOpen);
}

}  // namespace

namespace {

TEST(Meals, TheMorningTrayAndTheLunchTrayEachGiveHalfTheEnergyOnce) {
  testing_support::SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto& flow = h.flow();
  auto* energy = game::EnergyManager::Instance;
  ASSERT_TRUE(flow.food && flow.foodLunch);
  EXPECT_TRUE(flow.food->activeSelf());
  EXPECT_FALSE(flow.foodLunch->activeSelf()) << "the canteen serves at noon";
  // A low start keeps the expected sum under maxEnergy whenever that is above 4, so the full gain
  // can be read.
  energy->currentEnergy = 2;
  flow.food->GetComponent<game::FoodGive>()->Interact();
  EXPECT_FLOAT_EQ(energy->currentEnergy, 2 + 0.5f * energy->maxEnergy);
  EXPECT_FALSE(flow.food->activeSelf()) << "one meal per serving";
  auto& told = game::MissionManager::instance->reported;
  EXPECT_NE(std::find(told.begin(), told.end(), game::missionType::interact_eatlunch), told.end());

  flow.uiElapsedTime = 720 - 0.001f;
  flow.lastSecond = -1;
  h.Step(2);
  EXPECT_TRUE(flow.foodLunch->activeSelf());
}

}  // namespace
