// Navigation on the real cell block: the ways the guard and the prisoners take between the
// guard post, the cells and the canteen, and the doorways that open and shut them.
#include "CellBlockNav.h"
#include "NavLogCapture.h"
#include "engine/nav/Nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using engine::nav::NavAgent;
using engine::nav::NavMesh;
using engine::nav::NavPath;
using engine::nav::NavPathStatus;
using engine::nav::NavWorld;
using navtest::CellBlockScene;

constexpr glm::vec3 kGuardPost{-2.6f, 0, -1.2f};
constexpr glm::vec3 kPlayerCellFront{1.5f, 0, -0.8f};
constexpr glm::vec3 kPlayerCellInside{1.5f, 0, 2};
constexpr glm::vec3 kCell2Inside{7.5f, 0, 2};
constexpr glm::vec3 kCanteen{20, 0, 2};
constexpr glm::vec3 kKitchen{25, 0, 10.5f};

// The selling table stands 0.7 m behind the player's cell doorway and 0.1 m from its east wall:
// no room for an agent 0.8 m wide to pass, so with it the cell cannot be entered even through
// an open door. Tests of walking into that cell leave it out.
const std::vector<const char*> kWithoutSellingTable{"PlayerCell/Table"};

bool Near(glm::vec3 a, glm::vec3 b, float d) { return glm::distance(a, b) <= d; }
// Every corner on the floor: no step up onto furniture on the way.
bool OnFloor(const NavPath& p) {
  for (auto& c : p.corners)
    if (std::abs(c.y) > 0.15f) return false;
  return true;
}

class NavCellBlock : public ::testing::Test {
 protected:
  void Bake(NavMesh& m, std::vector<const char*> alsoExclude = {}, bool cellsOpen = false) {
    auto g = cb.Geometry(std::move(alsoExclude));
    ASSERT_TRUE(m.Bake(g.vertices, g.indices, CellBlockScene::Settings(cellsOpen)));
    for (int d = 0; d < m.doorCount(); ++d) EXPECT_GT(m.doorPolygonCount(d), 0) << "door " << d;
  }
  // A world for agents, stepped by the cell block's runtime.
  NavWorld& World() {
    world = std::make_unique<NavWorld>();
    cb.rt.AddSystem(world.get());
    return *world;
  }
  void TearDown() override {
    if (world) cb.rt.RemoveSystem(world.get());
  }
  CellBlockScene cb;
  std::unique_ptr<NavWorld> world;
};

TEST_F(NavCellBlock, GuardPostReachesTheCellFrontsTheCanteenAndTheKitchen) {
  NavMesh m;
  Bake(m);
  auto front = m.FindPath(kGuardPost, kPlayerCellFront);
  EXPECT_EQ(front.status, NavPathStatus::Complete);
  EXPECT_TRUE(Near(front.corners.back(), kPlayerCellFront, 0.1f));

  auto canteen = m.FindPath(kGuardPost, kCanteen);
  ASSERT_EQ(canteen.status, NavPathStatus::Complete);
  EXPECT_TRUE(Near(canteen.corners.back(), kCanteen, 0.2f));
  EXPECT_TRUE(OnFloor(canteen));
  bool throughDoorway = false;
  for (auto& c : canteen.corners) throughDoorway |= std::abs(c.x - 15) < 0.5f && c.z > -2.2f && c.z < -0.8f;
  EXPECT_TRUE(throughDoorway) << "the only way is the 1.4 m opening in the wall at x = 15";

  auto kitchen = m.FindPath(kCanteen, kKitchen);
  EXPECT_EQ(kitchen.status, NavPathStatus::Complete);
  EXPECT_TRUE(OnFloor(kitchen));

  // Shut the cell-block door and the canteen is out of reach from the cell block.
  m.SetDoorOpen(navtest::kBlockDoor, false);
  auto shut = m.FindPath(kGuardPost, kCanteen);
  EXPECT_EQ(shut.status, NavPathStatus::Partial);
  EXPECT_LT(shut.corners.back().x, 15.f);
}

TEST_F(NavCellBlock, CellsAreReachableOnlyWhileTheirDoorIsOpen) {
  NavMesh m;
  Bake(m, kWithoutSellingTable);
  struct {
    int door;
    glm::vec3 inside;
  } cells[] = {{navtest::kPlayerCellDoor, kPlayerCellInside}, {navtest::kCell2Door, kCell2Inside}};
  for (auto& c : cells) {
    ASSERT_FALSE(m.IsDoorOpen(c.door));
    auto shut = m.FindPath(kGuardPost, c.inside);
    EXPECT_EQ(shut.status, NavPathStatus::Partial) << "door " << c.door;
    ASSERT_FALSE(shut.corners.empty());
    EXPECT_LT(shut.corners.back().z, -0.3f) << "door " << c.door << ": ends in the corridor";
    EXPECT_LT(std::abs(shut.corners.back().x - c.inside.x), 1.5f) << "door " << c.door << ": in front of the cell";

    m.SetDoorOpen(c.door, true);
    auto open = m.FindPath(kGuardPost, c.inside);
    EXPECT_EQ(open.status, NavPathStatus::Complete) << "door " << c.door;
    EXPECT_TRUE(Near(open.corners.back(), c.inside, 0.1f)) << "door " << c.door;
    m.SetDoorOpen(c.door, false);
  }
}

TEST_F(NavCellBlock, GuardSentIntoTheClosedCellStopsOutsideAndWalksInOnceItOpens) {
  NavWorld& world = World();
  auto g = cb.Geometry(kWithoutSellingTable);
  ASSERT_TRUE(world.Bake(g.vertices, g.indices, CellBlockScene::Settings(false)));
  auto* guardObj = cb.scene().CreateObject("Guard");
  guardObj->transform().SetPosition(kGuardPost);
  auto* guard = guardObj->AddComponent<NavAgent>();
  cb.rt.Frame(1.f / 60.f);
  ASSERT_TRUE(guard->isOnNavMesh());

  auto lines = navtest::Logged([&] { EXPECT_TRUE(guard->SetDestination(kPlayerCellInside)); });
  EXPECT_EQ(navtest::CountSaying(lines, "NavAgent 'Guard': destination (1.50, 0.00, 2.00) cannot be reached"), 1);
  EXPECT_EQ(guard->pathStatus(), NavPathStatus::Partial);
  auto arrived = [&] { return !guard->pathPending() && guard->remainingDistance() <= guard->stoppingDistance; };
  int frames = 0;
  while (!arrived() && frames < 60 * 10) cb.rt.Frame(1.f / 60.f), ++frames;
  ASSERT_TRUE(arrived());
  glm::vec3 at = guardObj->transform().position();
  EXPECT_LT(at.z, -0.3f) << "outside the bars";
  EXPECT_LT(glm::distance(at, kPlayerCellInside), 3.f) << "right in front of the cell";

  ASSERT_TRUE(world.SetDoorOpen(navtest::kPlayerCellDoor, true));
  frames = 0;
  while (!arrived() && frames < 60 * 10) cb.rt.Frame(1.f / 60.f), ++frames;
  ASSERT_TRUE(arrived());
  EXPECT_EQ(guard->pathStatus(), NavPathStatus::Complete);
  EXPECT_TRUE(Near(guardObj->transform().position(), kPlayerCellInside, 0.15f));
}

}  // namespace
