/*
 * Checks NavMesh directly, without agents or a runtime: path finding, raycasts, nearest points,
 * rejected geometry and doors. The query tests share one mesh of the walled floor, baked once for
 * the suite and only read. Tests that bake bad input or switch doors build their own NavMesh, so
 * their changes can't leak into the others. Expected positions follow from the wall's faces at z =
 * -0.5 and 0.5, moved out by the agent radius of 0.4.
 */
#include "NavLogCapture.h"
#include "NavTestGeometry.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::nav::NavBakeSettings;
using engine::nav::NavDoorVolume;
using engine::nav::NavMesh;
using engine::nav::NavPathStatus;

using navtest::Logged;
using navtest::Says;

class NavMeshTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mesh = new NavMesh;
    auto g = navtest::WalledFloor();
    ASSERT_TRUE(mesh->Bake(g.vertices, g.indices));
  }
  static void TearDownTestSuite() { delete mesh; }
  // Shared by every test of the fixture, so none of them may rebake it or change it.
  static inline NavMesh* mesh = nullptr;
};

TEST_F(NavMeshTest, PathGoesAroundTheWall) {
  glm::vec3 from{-5, 0, -3}, to{-5, 0, 5};
  auto path = mesh->FindPath(from, to);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(glm::distance(path.corners.front(), from), 0.3f);
  EXPECT_LT(glm::distance(path.corners.back(), to), 0.3f);
  bool throughGap = false;
  // A corner beyond the wall's east end at x = 6 and close to its line shows which way the path
  // went.
  for (auto& c : path.corners) throughGap |= c.x > 6 && std::abs(c.z) < 1.5f;
  EXPECT_TRUE(throughGap);
  // A lower bound of about 22.8 m: two straight legs of 11 m across and 3 m along, from the start
  // to the wall's end and back. The real northern leg spans 5 m, so a proper detour is longer.
  EXPECT_GT(path.Length(), 2 * std::sqrt(11.f * 11.f + 3.f * 3.f));
}

TEST_F(NavMeshTest, RaycastStopsAtTheWallAndRunsFreeOnOpenFloor) {
  auto blocked = mesh->Raycast({-5, 0, -3}, {-5, 0, 5});
  EXPECT_TRUE(blocked.hit);
  EXPECT_NEAR(blocked.position.z, -0.5f - 0.4f, 0.25f);  // the wall face less the agent radius
  // From z = -3 to the walkable edge at -0.9.
  EXPECT_NEAR(blocked.distance, 2.1f, 0.25f);
  // Only the axis is checked, not which way the normal points.
  EXPECT_GT(std::abs(blocked.normal.z), 0.9f);

  auto free = mesh->Raycast({-8, 0, -3}, {0, 0, -3});
  EXPECT_FALSE(free.hit);
  EXPECT_LT(glm::distance(free.position, glm::vec3(0, 0, -3)), 0.2f);

  // A ray with no mesh under its start counts as blocked, not as free.
  EXPECT_TRUE(mesh->Raycast({0, 50, 0}, {1, 50, 0}).hit);  // starting off the mesh
}

TEST_F(NavMeshTest, NearestPointSnapsOntoTheSurfaceWithinReach) {
  auto above = mesh->FindNearestPoint({3, 1, 3}, 2);
  ASSERT_TRUE(above);
  EXPECT_NEAR(above->y, 0, 0.2f);
  EXPECT_NEAR(above->x, 3, 0.01f);
  // Height counts towards the reach too: the floor lies right below, but 50 m down.
  EXPECT_FALSE(mesh->FindNearestPoint({3, 50, 3}, 2));
  EXPECT_FALSE(mesh->FindNearestPoint({30, 0, 3}, 2));
}

TEST_F(NavMeshTest, ClosedRoomIsOnlyPartlyReachable) {
  glm::vec3 inside{4, 0, -7};
  auto path = mesh->FindPath({-5, 0, -3}, inside);
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  glm::vec3 last = path.corners.back();
  // The path must end outside the room's rectangle; the room's own floor is walkable but not
  // connected to the rest.
  EXPECT_FALSE(last.x > 2 && last.x < 6 && last.z > -9 && last.z < -5);
  EXPECT_LT(glm::distance(last, inside), 3.f);  // it ends by the room's wall

  auto within = mesh->FindPath({3, 0, -8}, inside);  // the room's own floor is whole
  EXPECT_EQ(within.status, NavPathStatus::Complete);
  // A target with no mesh near it gives Invalid, whereas one on a cut-off piece of mesh gives
  // Partial.
  EXPECT_EQ(mesh->FindPath({-5, 0, -3}, {40, 0, 0}).status, NavPathStatus::Invalid);
}

TEST(NavMeshBake, BadGeometryLeavesNoMeshAndSaysWhy) {
  navtest::Geometry ok;
  ok.Floor(-5, -5, 5, 5);
  navtest::Geometry upsideDown = ok;
  // Swapping two corners of each of the floor's two triangles reverses their winding, so they face
  // down and can't be walked on.
  std::swap(upsideDown.indices[1], upsideDown.indices[2]);
  std::swap(upsideDown.indices[4], upsideDown.indices[5]);
  navtest::Geometry nan = ok;
  nan.vertices[0].x = std::numeric_limits<float>::quiet_NaN();
  navtest::Geometry outOfRange = ok;
  outOfRange.indices[3] = 99;
  navtest::Geometry ragged = ok;
  // Five indices are left, one short of two whole triangles.
  ragged.indices.pop_back();
  struct {
    const char* name;
    navtest::Geometry* g;
    const char* says;
  } cases[] = {{"upside down", &upsideDown, "nothing walkable"},
               {"nan", &nan, "not finite"},
               {"index", &outOfRange, "outside"},
               {"ragged", &ragged, "do not make triangles"}};
  engine::log::EnableCapture(true);
  for (auto& c : cases) {
    // Empties the log before each case, so a message from an earlier one can't satisfy this one.
    engine::log::TakeCaptured();
    NavMesh m;
    EXPECT_FALSE(m.Bake(c.g->vertices, c.g->indices)) << c.name;
    EXPECT_FALSE(m.baked()) << c.name;
    EXPECT_EQ(m.FindPath({0, 0, 0}, {1, 0, 1}).status, NavPathStatus::Invalid) << c.name;
    bool said = false;
    for (auto& l : engine::log::TakeCaptured()) said |= l.find(c.says) != std::string::npos;
    EXPECT_TRUE(said) << c.name;
  }
  engine::log::EnableCapture(false);
  // The unedited floor bakes, so the failures above come from the single edit made to each copy.
  NavMesh m;
  EXPECT_TRUE(m.Bake(ok.vertices, ok.indices));
  EXPECT_GT(m.polygonCount(), 0);
}

// The walled floor's only way north is the gap east of the wall; a door there, and one in
// the closed room's south wall cut open for it.
NavBakeSettings GapDoor(bool open) {
  NavBakeSettings s;
  // The box reaches 1 m to either side of the wall's middle line, past both of its faces, and
  // spans the gap from x = 6 to 10.
  s.doors.push_back({{6, -1, -1}, {10, 1, 1}, open});
  return s;
}

// One mesh is taken from closed to open and back without a rebake; paths, raycasts and nearest
// points all have to follow the door's state.
TEST(NavMeshDoors, ClosedDoorShutsTheWayAndOpeningRestoresIt) {
  auto g = navtest::WalledFloor();
  NavMesh m;
  ASSERT_TRUE(m.Bake(g.vertices, g.indices, GapDoor(false)));
  ASSERT_EQ(m.doorCount(), 1);
  EXPECT_GT(m.doorPolygonCount(0), 0);
  EXPECT_FALSE(m.IsDoorOpen(0));
  glm::vec3 south{-5, 0, -3}, north{-5, 0, 5};

  auto shut = m.FindPath(south, north);
  EXPECT_EQ(shut.status, NavPathStatus::Partial);
  ASSERT_FALSE(shut.corners.empty());
  EXPECT_LT(shut.corners.back().z, -0.5f) << "ends on the south side";
  EXPECT_TRUE(m.Raycast({8, 0, -3}, {8, 0, 3}).hit) << "a closed doorway is a wall";
  auto inDoorway = m.FindNearestPoint({8, 0, 0}, 2);
  ASSERT_TRUE(inDoorway);
  // The closed box takes the floor out to z = 1 on both sides, so the nearest point lies at its
  // edge; 0.9 allows for rounding to cells.
  EXPECT_GT(std::abs(inDoorway->z), 0.9f) << "nothing to stand on inside a closed door";

  EXPECT_TRUE(m.SetDoorOpen(0, true));
  EXPECT_TRUE(m.IsDoorOpen(0));
  auto open = m.FindPath(south, north);
  EXPECT_EQ(open.status, NavPathStatus::Complete);
  EXPECT_FALSE(m.Raycast({8, 0, -3}, {8, 0, 3}).hit);
  unsigned v = m.doorVersion();
  // Setting the state a door already has still succeeds, but leaves the version alone.
  EXPECT_TRUE(m.SetDoorOpen(0, true));
  EXPECT_EQ(m.doorVersion(), v) << "no change, nothing for agents to replan";
  EXPECT_TRUE(m.SetDoorOpen(0, false));
  EXPECT_EQ(m.FindPath(south, north).status, NavPathStatus::Partial);
}

TEST(NavMeshDoors, RebakeKeepsDoorStatesByIndexAndClearForgetsThem) {
  auto g = navtest::WalledFloor();
  NavMesh m;
  ASSERT_TRUE(m.Bake(g.vertices, g.indices, GapDoor(true)));
  // Now differs from the open state in the settings, so the next bake shows which of the two wins.
  m.SetDoorOpen(0, false);
  NavBakeSettings two = GapDoor(true);
  // States are matched by position in the list, so new doors belong at the end; putting one in
  // front would hand it door 0's state.
  two.doors.push_back({{-9, -1, 6}, {-7, 1, 8}, false});  // a patch of open floor
  ASSERT_TRUE(m.Bake(g.vertices, g.indices, two));
  ASSERT_EQ(m.doorCount(), 2);
  EXPECT_FALSE(m.IsDoorOpen(0)) << "kept from before, not the settings' open";
  EXPECT_FALSE(m.IsDoorOpen(1)) << "new: as its settings say";
  EXPECT_EQ(m.FindPath({-5, 0, -3}, {-5, 0, 5}).status, NavPathStatus::Partial);
  // Forgets the remembered states as well as the mesh, so door 0 starts open again as its settings
  // say.
  m.Clear();
  EXPECT_EQ(m.doorCount(), 0);
  ASSERT_TRUE(m.Bake(g.vertices, g.indices, GapDoor(true)));
  EXPECT_TRUE(m.IsDoorOpen(0));
}

// An unusable door doesn't fail the bake. It keeps its index with no polygons, so the doors after
// it aren't renumbered.
TEST(NavMeshDoors, BadDoorsAreLoggedAndChangeNothing) {
  auto g = navtest::WalledFloor();
  NavBakeSettings s;
  s.doors.push_back({{6, -1, 1}, {10, 1, -1}, false});         // min above max
  s.doors.push_back({{50, -1, 50}, {52, 1, 52}, false});       // off the floor
  s.doors.push_back({{6, -1, -1}, {10, 1, 1}, true});          // the real one
  NavMesh m;
  auto lines = Logged([&] { ASSERT_TRUE(m.Bake(g.vertices, g.indices, s)); });
  EXPECT_TRUE(Says(lines, "door 0 has an unusable box"));
  EXPECT_TRUE(Says(lines, "door 1 (50.00, -1.00, 50.00)..(52.00, 1.00, 52.00) covers no walkable floor"));
  EXPECT_EQ(m.doorPolygonCount(0), 0);
  EXPECT_EQ(m.doorPolygonCount(1), 0);
  // The two bad doors are set closed and the real one open, so a complete path shows that neither
  // of them blocked anything.
  EXPECT_EQ(m.FindPath({-5, 0, -3}, {-5, 0, 5}).status, NavPathStatus::Complete);
  // The indices just outside the valid range of 0 to 2; an unknown door is refused with a message
  // and reads as closed.
  for (int bad : {-1, 3}) {
    auto said = Logged([&] { EXPECT_FALSE(m.SetDoorOpen(bad, false)); });
    EXPECT_TRUE(Says(said, "there is no door")) << bad;
    EXPECT_FALSE(m.IsDoorOpen(bad));
  }
}

}  // namespace
