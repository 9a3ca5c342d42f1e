// Nobody but the player walks into the player's cell: not along the day's walks (lunch opens
// its door), and not when sent there with the door open.
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "game/prison/Doors.h"
#include "game/npc/NpcTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

// The cell's floor inside its walls and bars (x 0.1..2.9, z 0..4), less a hand's breadth.
bool InPlayerCell(glm::vec3 p) { return p.x > 0.15f && p.x < 2.85f && p.z > 0.05f && p.z < 3.95f; }

TEST(PlayerCell, NoPrisonerSetsFootInItOverADayNorWhenSentThere) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  auto* world = engine::nav::NavWorld::current();
  ASSERT_NE(world, nullptr);
  game::SlideDoor* door = h.flow().playerDoor;
  ASSERT_NE(door, nullptr);

  // From 07:00 to past the end of the return from lunch: the doors open, everybody walks to
  // the canteen and back. One real second is one game minute.
  int frames = 0, samplesWithDoorOpen = 0;
  std::string first;
  for (double minute = 0; minute < 8.5 * 60; minute += 1.0 / 6) {
    h.StepSeconds(1.0 / 6);
    ++frames;
    if (door->isOpen) ++samplesWithDoorOpen;
    for (auto* g : h.flow().prisoners) {
      auto* goer = dynamic_cast<game::Prisoner*>(g);
      if (!goer || !goer->IsPresent()) continue;
      glm::vec3 p = goer->transform()->position();
      if (first.empty() && InPlayerCell(p))
        first = goer->gameObject()->name + " at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ") at " +
                h.Text("TimeText");
    }
  }
  EXPECT_GT(samplesWithDoorOpen, 0) << "lunch opened the player's cell";
  EXPECT_EQ(first, "") << "walked into the player's cell";

  // Sent in with the door open, a character stops outside; the player's own way in (the mesh's
  // plain query, which the player's bot walks by) is still there.
  door->Open();
  h.StepSeconds(2);
  ASSERT_TRUE(door->isOpen);
  auto* trader = npctest::PrisonerNamed(h, "PenTrader");
  ASSERT_NE(trader, nullptr);
  auto* agent = trader->gameObject()->GetComponent<engine::nav::NavAgent>();
  ASSERT_NE(agent, nullptr);
  for (glm::vec3 to : {glm::vec3(1.5f, 0, 2.f), glm::vec3(1.8f, 0, 0.6f), glm::vec3(1.2f, 0, 3.3f)}) {
    ASSERT_TRUE(agent->Warp({1.8f, 0, -1.5f}));
    agent->SetDestination(to);
    for (int i = 0; i < 6 * 60; ++i) {
      h.Step();
      ASSERT_FALSE(InPlayerCell(trader->transform()->position()))
          << "sent to (" << to.x << ", " << to.z << ") it walked in";
    }
    auto path = world->mesh().FindPath({1.8f, 0, -1.5f}, to);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_TRUE(InPlayerCell(path.corners.back())) << "the player's way in";
  }
}

}  // namespace
