/*
 * Checks the component that sends a NavAgent walking when its object is switched on. The walk
 * tests build their own walker and target along the corridor and compare positions on the floor;
 * the other leaves out the agent or the destination.
 */
#include "game/npc/NavTest.h"

#include "engine/nav/NavAgent.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

// Leaves the height out, so a difference in y between agent and target does not count: (0, 0, 0)
// and (3, 1, 4) are 5 apart.
float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Each switch-on sends the agent on its object to where `destination` is at that moment.
TEST(NavTest, EachSwitchOnSendsTheAgentToTheDestination) {
  SceneHarness h;
  h.Step(3);
  auto& scene = h.scene();
  auto* target = scene.CreateObject("WalkTarget");
  target->transform().SetPosition({5.f, 0.f, -2.f});  // along the corridor
  auto* walker = scene.CreateObject("Walker");
  walker->transform().SetPosition({-3.f, 0.f, -2.f});
  // Switched off before the components are added, so that destination is already set when the
  // first switch-on reads it.
  walker->SetActive(false);
  walker->AddComponent<engine::nav::NavAgent>();
  walker->AddComponent<game::NavTest>()->destination = &target->transform();
  h.Step();
  EXPECT_LT(Flat(walker->transform().position(), {-3.f, 0.f, -2.f}), 0.1f) << "switched off: no walk";

  walker->SetActive(true);
  ASSERT_TRUE(h.StepUntil([&] { return Flat(walker->transform().position(), target->transform().position()) < 0.3f; }, 10));

  walker->SetActive(false);
  // Moved 5 m away while the walker is off. Standing still at the old place would fail the 0.3
  // limit, so only a new walk can pass.
  target->transform().SetPosition({0.f, 0.f, -2.f});
  walker->SetActive(true);
  EXPECT_TRUE(h.StepUntil([&] { return Flat(walker->transform().position(), target->transform().position()) < 0.3f; }, 10))
      << "switched on again: off to the new place";
}

// The first object has no agent to send, the second has an agent but no destination. Half a second
// of frames must pass without a crash and without a path being set.
TEST(NavTest, WithoutAnAgentOrADestinationNothingWalksAndNothingBreaks) {
  SceneHarness h;
  h.Step(3);
  auto* lone = h.scene().CreateObject("NoAgent");
  lone->AddComponent<game::NavTest>();
  auto* walker = h.scene().CreateObject("NoDestination");
  walker->transform().SetPosition({-3.f, 0.f, -2.f});
  auto* agent = walker->AddComponent<engine::nav::NavAgent>();
  walker->AddComponent<game::NavTest>();
  h.StepSeconds(0.5);
  EXPECT_FALSE(agent->hasPath());
}

}  // namespace
