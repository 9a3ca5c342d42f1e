// The prisoners' trays at lunch: carried before them on the way to their seats, set on a canteen
// table while they eat, gone when they walk back.
#include "NpcTestSupport.h"

#include <gtest/gtest.h>

namespace {

using game::PrisonState;
using testing_support::SceneHarness;

// On the top of one of the canteen's four long tables (2.4 by 0.9 m, the top at 0.79 m).
bool OnACanteenTable(SceneHarness& h, glm::vec3 p) {
  for (int i = 1; i <= 4; ++i) {
    auto* t = h.scene().Find("Canteen/Table" + std::to_string(i));
    if (!t) continue;
    glm::vec3 c = t->transform().position();
    if (std::abs(p.x - c.x) < 1.2f && std::abs(p.z - c.z) < 0.45f && p.y > 0.78f && p.y < 0.86f) return true;
  }
  return false;
}

TEST(LunchTray, CarriedToTheSeatSetOnTheTableAndGoneAfterLunch) {
  SceneHarness h(npctest::LateInChain);
  h.Step(3);
  std::vector<game::Prisoner*> people;
  for (auto* g : h.flow().prisoners)
    if (g->IsPresent()) people.push_back(dynamic_cast<game::Prisoner*>(g));
  ASSERT_FALSE(people.empty());
  for (auto* p : people) {
    ASSERT_NE(p->tray, nullptr) << p->gameObject()->name;
    EXPECT_FALSE(p->tray->gameObject()->activeInHierarchy()) << "no tray before lunch";
  }
  auto& flow = h.flow();
  flow.timeLunch = 50;
  flow.uiElapsedTime = 720 - 0.001f;
  flow.lastSecond = -1;

  // On the way: in front of him at the height of his hands.
  game::Prisoner* walker = people.front();
  ASSERT_TRUE(h.StepUntil([&] { return walker->currntState == PrisonState::sit && walker->isMoving; }, 10));
  h.StepSeconds(0.5);
  ASSERT_TRUE(walker->tray->gameObject()->activeInHierarchy());
  glm::vec3 held = walker->tray->position() - walker->transform()->position();
  EXPECT_NEAR(held.y, 1.0f, 0.1f);
  EXPECT_GT(glm::dot(held, walker->transform()->forward()), 0.2f) << "held out before him";

  // Seated: every tray lies on a table before its eater.
  ASSERT_TRUE(h.StepUntil(
      [&] {
        for (auto* p : people)
          if (!p->animator->GetBool("sit")) return false;
        return true;
      },
      40));
  h.StepSeconds(0.6);
  for (auto* p : people) {
    glm::vec3 t = p->tray->position();
    EXPECT_TRUE(p->tray->gameObject()->activeInHierarchy());
    EXPECT_TRUE(OnACanteenTable(h, t)) << p->gameObject()->name << "'s tray at " << t.x << " " << t.y << " " << t.z;
  }

  ASSERT_TRUE(h.StepUntil([&] { return flow.currentTimeEvent == game::TimeDurationEventName::afterlunch; }, 60));
  h.StepSeconds(3);
  for (auto* p : people) EXPECT_FALSE(p->tray->gameObject()->activeInHierarchy()) << p->gameObject()->name;
}

}  // namespace
