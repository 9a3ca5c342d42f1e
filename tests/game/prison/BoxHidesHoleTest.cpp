// The box in front of the broken wall: from wherever the player can stand in the cell, every
// sight line to the opening ends on the box (or on something else of the cell) before it
// reaches the opening. The rays stand in for the camera's view: any orientation sees along them.
#include "engine/physics/Physics.h"
#include "game/Layers.h"
#include "game/prison/MoveObj.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;
namespace physics = engine::physics;

void BrokenWallLateInChain(engine::PrefStore& p) {
  p.SetInt("IndexMission", 26);
  p.SetInt("breaked1", 1);
}

// The opening in the back wall (the cell's wall face is z = 4).
constexpr float kHoleMinX = 0.9f, kHoleMaxX = 2.1f, kHoleTop = 1.4f, kWallZ = 4.0f;
constexpr float kEyeHeight = 1.6f, kBodyRadius = 0.35f;

bool StandingRoom(glm::vec3 feet) {
  for (float y : {0.4f, 1.2f})
    if (!physics::OverlapSphere(feet + glm::vec3(0, y, 0), kBodyRadius - 0.02f, game::layers::kRayMask,
                                physics::QueryTriggers::Ignore)
             .empty())
      return false;
  return true;
}

TEST(BoxHidesHole, NoSightLineFromAStandingPlaceInTheCellReachesTheOpening) {
  SceneHarness h(BrokenWallLateInChain);
  h.Step(40);  // the wall pieces gone, colliders in place
  auto* box = h.scene().FindObjectOfType<game::MoveObj>();
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->isOpen);

  int places = 0, seen = 0;
  std::string first;
  for (float x = 0.1f + kBodyRadius; x <= 2.9f - kBodyRadius + 1e-4f; x += 0.15f)
    for (float z = 0.1f + kBodyRadius; z <= kWallZ - kBodyRadius + 1e-4f; z += 0.15f) {
      glm::vec3 feet{x, 0.f, z};
      if (!StandingRoom(feet)) continue;
      ++places;
      glm::vec3 eye = feet + glm::vec3(0, kEyeHeight, 0);
      for (float hx = kHoleMinX + 0.01f; hx <= kHoleMaxX - 0.01f + 1e-4f; hx += 0.1f)
        for (float hy = 0.01f; hy <= kHoleTop - 0.01f + 1e-4f; hy += 0.1f) {
          glm::vec3 target{hx, hy, kWallZ};
          glm::vec3 d = target - eye;
          float dist = glm::length(d);
          auto hit = physics::Raycast(eye, d, dist + 1.f, game::layers::kRayMask, physics::QueryTriggers::Ignore);
          if (hit && hit->distance < dist - 0.005f) continue;
          if (seen++ == 0)
            first = "from (" + std::to_string(x) + ", " + std::to_string(z) + ") the opening shows at (" +
                    std::to_string(hx) + ", " + std::to_string(hy) + ")";
        }
    }
  EXPECT_GT(places, 60) << "the cell should leave room to stand";
  EXPECT_EQ(seen, 0) << first;

  // Pushed aside, it leaves the way from the middle of the cell to the opening free.
  box->Open();
  h.StepSeconds(box->moveDuration + 0.2);
  ASSERT_TRUE(box->isOpen);
  for (float z = 1.6f; z <= kWallZ - kBodyRadius; z += 0.1f)
    EXPECT_TRUE(StandingRoom({1.5f, 0.f, z})) << "blocked at z " << z;
  for (const char* prop : {"PlayerCell/Bed", "PlayerCell/Toilet", "PlayerCell/Table"}) {
    auto* c = h.scene().Find(prop)->GetComponent<physics::Collider>();
    ASSERT_NE(c, nullptr) << prop;
    auto b = c->bounds(), mine = box->col->bounds();
    bool apart = b.max.x <= mine.min.x || mine.max.x <= b.min.x || b.max.z <= mine.min.z || mine.max.z <= b.min.z;
    EXPECT_TRUE(apart) << "the box pushed aside stands in " << prop;
  }
}

}  // namespace
