/*
 * Walks NavAgents over small baked floors and checks how they arrive, stop, warp and replan. The
 * fixture bakes a walled floor into its NavWorld and registers a scene that puts one agent at each
 * point of `starts`; nothing is spawned until a test calls Load(), so starts and geometry can be
 * changed before that. Tests then give a destination and step the Runtime by fixed frames, mostly
 * through WalkUntilArrived. Doors and rebakes change the world under agents already walking, and
 * one test runs without the fixture to control the world's lifetime itself.
 */
#include "NavLogCapture.h"
#include "NavTestGeometry.h"
#include "engine/core/Runtime.h"
#include "engine/nav/Nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using engine::GameObject;
using engine::Runtime;
using engine::Scene;
using engine::nav::NavAgent;
using engine::nav::NavPathStatus;
using engine::nav::NavWorld;

constexpr float kFrame = 1.f / 60.f;

using navtest::Logged;
using navtest::Says;

class NavAgentTest : public ::testing::Test {
 protected:
  // The bake comes before any scene load, so the agents are created with a mesh already under
  // them.
  void SetUp() override {
    auto g = navtest::WalledFloor();
    ASSERT_TRUE(world.Bake(g.vertices, g.indices));
    rt.AddSystem(&world);
    rt.RegisterScene("s", [this](Scene& s) {
      for (glm::vec3 p : starts) {
        GameObject* o = s.CreateObject("npc");
        o->transform().SetPosition(p);
        agents.push_back(o->AddComponent<NavAgent>());
      }
    });
  }
  void TearDown() override { rt.RemoveSystem(&world); }
  // Runs one frame after loading, so tests start from agents that have been stepped once.
  void Load() {
    rt.LoadScene("s");
    rt.Frame(kFrame);
  }
  // The way NPCs wait for arrival; returns the frames it took, or -1.
  int WalkUntilArrived(NavAgent* a, int maxFrames, const std::function<void()>& eachFrame = {}) {
    // A frame is stepped before the first check, so the smallest result is 1 and callers can test
    // for > 0. pathPending is asked first because the distance means nothing as an arrival until
    // the path is known.
    for (int f = 1; f <= maxFrames; ++f) {
      rt.Frame(kFrame);
      if (eachFrame) eachFrame();
      if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) return f;
    }
    return -1;
  }
  glm::vec3 Pos(NavAgent* a) { return a->transform()->position(); }

  NavWorld world;  // before the Runtime: the scene's agents go first
  Runtime rt;
  std::vector<glm::vec3> starts{{-5, 0, -3}};
  // Each scene load appends here, so a test that loads twice has to clear it first, or agents[0]
  // would still be the agent of the earlier load.
  std::vector<NavAgent*> agents;
};

// Runs the same walk with an exact stop and with a 1.5 m one, loading the scene afresh for each.
TEST_F(NavAgentTest, WalksAroundTheWallAndStopsWithinStoppingDistance) {
  for (float stop : {0.f, 1.5f}) {
    starts = {{-5, 0, -3}};
    agents.clear();
    Load();
    NavAgent* a = agents[0];
    ASSERT_TRUE(a->isOnNavMesh());
    a->stoppingDistance = stop;
    glm::vec3 goal{-5, 0, 5};
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->pathPending());
    EXPECT_GT(a->remainingDistance(), stop);  // never reads as arrived before the path is known
    bool onMesh = true, faced = true;
    int frames = WalkUntilArrived(a, 60 * 20, [&] {
      glm::vec3 p = Pos(a);
      // The wall's faces are at z = -0.5 and 0.5 and the agent's radius is 0.4, so its centre
      // should keep 0.9 from the middle line; 0.8 allows 0.1 m of slack.
      if (std::abs(p.z) < 0.8f && p.x < 6.2f) onMesh = false;  // through the wall
      glm::vec3 v = a->velocity();
      float sp = std::sqrt(v.x * v.x + v.z * v.z);
      // Facing is judged only above 80% of full speed and over 2 m from the start, which leaves
      // out the first turn and slow cornering. A dot product under 0.5 means looking more than 60
      // degrees away from the motion.
      if (sp > a->speed * 0.8f && glm::dot(a->transform()->forward(), v / sp) < 0.5f &&
          glm::distance(p, glm::vec3(-5, 0, -3)) > 2.f)
        faced = false;
    });
    ASSERT_GT(frames, 0) << "stop " << stop;
    EXPECT_TRUE(onMesh);
    EXPECT_TRUE(faced);
    EXPECT_LE(glm::distance(Pos(a), goal), stop + 0.1f) << "stop " << stop;
    EXPECT_LT(frames, 60 * 12);  // ~29 m at 3.5 m/s, with turns
    glm::vec3 at = Pos(a);
    rt.Frame(kFrame);
    rt.Frame(kFrame);
    EXPECT_LT(glm::distance(Pos(a), at), 0.01f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    // Arriving doesn't drop the path; only ResetPath does here. Afterwards the distance is 0,
    // which by itself also reads as arrived, so hasPath() is what tells the two apart.
    EXPECT_TRUE(a->hasPath());
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0.f);
  }
}

// A partial path counts as success for SetDestination: it returns true, warns, and the agent walks
// to the nearest place it can reach.
TEST_F(NavAgentTest, UnreachableTargetIsWalkedTowardAndArrivedAtOnItsNearSide) {
  Load();
  NavAgent* a = agents[0];
  glm::vec3 inside{4, 0, -7};  // the closed room
  auto lines = Logged([&] {
    EXPECT_TRUE(a->SetDestination(inside));
    EXPECT_TRUE(a->SetDestination(inside));  // asked again, as NPC code may each frame
  });
  // Two identical requests log one warning, so asking every frame doesn't flood the log.
  EXPECT_EQ(navtest::CountSaying(lines, "NavAgent 'npc': destination (4.00, 0.00, -7.00) cannot be reached"), 1);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  EXPECT_EQ(a->destination(), inside);
  EXPECT_GT(a->remainingDistance(), 1.f);
  ASSERT_GT(WalkUntilArrived(a, 60 * 10), 0);
  glm::vec3 p = Pos(a);
  EXPECT_FALSE(p.x > 2 && p.x < 6 && p.z > -9 && p.z < -5) << p.x << ", " << p.z;
  // The target is the middle of the room's 4 m square, 2 m from each side, so 2.8 leaves 0.8 m for
  // the wall and the agent's radius.
  EXPECT_LT(glm::distance(p, inside), 2.8f) << "by the room's wall";
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  EXPECT_LT(glm::distance(Pos(a), p), 0.01f);

  // A reachable destination afterwards is complete again.
  ASSERT_TRUE(a->SetDestination({-5, 0, -3}));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
}

// Unlike a partial path, a target with no mesh near it makes SetDestination return false.
TEST_F(NavAgentTest, TargetWithNoMeshNearLeavesTheAgentStanding) {
  Load();
  NavAgent* a = agents[0];
  // The agent is set walking first, so the checks below show that the refused request also cancels
  // the walk under way.
  ASSERT_TRUE(a->SetDestination({8, 0, -3}));
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  auto lines = Logged([&] {
    EXPECT_FALSE(a->SetDestination({40, 0, 40}));
    EXPECT_FALSE(a->SetDestination({40, 0, 40}));
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("NavAgent 'npc': destination (40.00, 0.00, 40.00) has no navigation mesh"),
            std::string::npos);
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), 0.f);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Invalid);
  glm::vec3 at = Pos(a);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  EXPECT_LT(glm::distance(Pos(a), at), 0.01f);
}

// Where waiting callers used to wait for ever: a destination against a wall (the avoidance
// shied from it) and one beside a neighbour standing at its own (the separation pushed off).
TEST_F(NavAgentTest, ArrivesAgainstWallsAndBesideOthersStanding) {
  starts = {{-8, 0, 5}, {-8, 0, 8}};
  Load();
  NavAgent* wall = agents[0];
  NavAgent* other = agents[1];
  ASSERT_TRUE(other->SetDestination({3, 0, 6.5f}));
  ASSERT_GT(WalkUntilArrived(other, 60 * 10), 0);
  // From z = 0.2 the walkable edge to the north, at 0.5 + 0.4 = 0.9, is 0.7 m away and the
  // southern one at -0.9 is 1.1 m away, so the snap goes north.
  ASSERT_TRUE(wall->SetDestination({4, 0, 0.2f}));  // inside the wall: snaps to its north face
  EXPECT_EQ(wall->pathStatus(), NavPathStatus::Complete);
  ASSERT_GT(WalkUntilArrived(wall, 60 * 10), 0);
  EXPECT_NEAR(Pos(wall).z, 0.9f, 0.15f);
  ASSERT_TRUE(wall->SetDestination({3, 0, 5}));  // 1.5 m from the other, who stays put
  ASSERT_GT(WalkUntilArrived(wall, 60 * 10), 0);
  EXPECT_LE(glm::distance(Pos(wall), glm::vec3(3, 0, 5)), 0.1f);
  EXPECT_LE(glm::distance(Pos(other), glm::vec3(3, 0, 6.5f)), 0.1f);
}

// Compares two ways of halting: isStopped keeps the path and resumes it when cleared, while
// ResetPath discards it.
TEST_F(NavAgentTest, ResetPathStopsAtOnceAndStoppedHoldsUntilReleased) {
  Load();
  NavAgent* a = agents[0];
  ASSERT_TRUE(a->SetDestination({8, 0, -3}));
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
  EXPECT_GT(glm::length(a->velocity()), 1.f);

  a->isStopped = true;
  // Half a second to come to rest before the held position is noted; the next half second must not
  // change it.
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  glm::vec3 held = Pos(a);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  EXPECT_LT(glm::distance(Pos(a), held), 0.01f);
  EXPECT_TRUE(a->hasPath());
  a->isStopped = false;
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  EXPECT_GT(glm::distance(Pos(a), held), 0.5f);

  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  // Checked with no frame in between: ResetPath itself has to zero the velocity, not the next
  // step.
  EXPECT_EQ(glm::length(a->velocity()), 0.f);
  glm::vec3 at = Pos(a);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  EXPECT_LT(glm::distance(Pos(a), at), 0.01f);
}

TEST_F(NavAgentTest, WarpMovesOntoTheMeshOrRefuses) {
  Load();
  NavAgent* a = agents[0];
  ASSERT_TRUE(a->SetDestination({8, 0, -3}));
  // The point is 0.5 m above the floor, and the agent must end on the surface. A successful Warp
  // also drops the path that was set just before.
  EXPECT_TRUE(a->Warp({-8, 0.5f, 8}));
  EXPECT_FALSE(a->hasPath());
  EXPECT_LT(glm::distance(Pos(a), glm::vec3(-8, 0, 8)), 0.15f);
  // A refused warp leaves the agent where it was, both at once and after further frames.
  EXPECT_FALSE(a->Warp({50, 0, 50}));
  EXPECT_LT(glm::distance(Pos(a), glm::vec3(-8, 0, 8)), 0.15f);
  for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  EXPECT_LT(glm::distance(Pos(a), glm::vec3(-8, 0, 8)), 0.15f);

  // Placing the object by hand is a warp too: the walk continues from there.
  ASSERT_TRUE(a->SetDestination({-8, 0, 2}));
  // Unlike Warp, this keeps the destination, so no new SetDestination is needed before waiting for
  // arrival.
  a->transform()->SetPosition({-2, 0, 8});
  EXPECT_GT(WalkUntilArrived(a, 60 * 10), 0);
  EXPECT_LE(glm::distance(Pos(a), glm::vec3(-8, 0, 2)), 0.1f);
}

TEST_F(NavAgentTest, PausedGameHoldsAgents) {
  Load();
  NavAgent* a = agents[0];
  ASSERT_TRUE(a->SetDestination({8, 0, -3}));
  // Frames still run, but with no game time passing; the position is therefore compared exactly,
  // without a tolerance.
  rt.time.timeScale = 0;
  glm::vec3 at = Pos(a);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  EXPECT_EQ(Pos(a), at);
}

TEST_F(NavAgentTest, AgentsPassingEachOtherKeepApart) {
  // The two lanes are 0.1 m apart in z, so the agents meet almost head-on and have to give way.
  starts = {{-8, 0, 5}, {8, 0, 5.1f}};
  Load();
  ASSERT_TRUE(agents[0]->SetDestination({8, 0, 5}));
  ASSERT_TRUE(agents[1]->SetDestination({-8, 0, 5}));
  float closest = 1e9f;
  int done = 0;
  for (int f = 0; f < 60 * 15 && done < 2; ++f) {
    rt.Frame(kFrame);
    closest = std::min(closest, glm::distance(Pos(agents[0]), Pos(agents[1])));
    // Counted afresh each frame, so the loop ends early only when both agents read as arrived in
    // the same frame.
    done = 0;
    for (auto* a : agents)
      done += !a->pathPending() && a->remainingDistance() <= a->stoppingDistance;
  }
  EXPECT_EQ(done, 2);
  // Touching bodies would be 0.8 m apart, so up to 0.2 m of overlap is tolerated.
  EXPECT_GT(closest, 0.6f);  // two 0.4 m radii: no walking through each other
}

// The first destination is on the floor and still refused, because the agent itself has no mesh
// under it; a Warp onto the floor is what makes it usable.
TEST_F(NavAgentTest, AgentOffTheMeshCannotWalk) {
  starts = {{40, 0, 40}};
  Load();
  EXPECT_FALSE(agents[0]->isOnNavMesh());
  EXPECT_FALSE(agents[0]->SetDestination({0, 0, -3}));
  EXPECT_TRUE(agents[0]->Warp({0, 0, -3}));
  EXPECT_TRUE(agents[0]->isOnNavMesh());
  EXPECT_TRUE(agents[0]->SetDestination({0, 0, -6}));
}

}  // namespace

namespace {

TEST_F(NavAgentTest, RebakeKeepsAgentsOnTheirWay) {
  Load();
  NavAgent* a = agents[0];
  ASSERT_TRUE(a->SetDestination({-5, 0, 5}));
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  auto g = navtest::WalledFloor();
  // It fills x 7 to 8 of a gap that runs from 6 to 10.
  g.Box({7, 0, -2}, {8, 3, 2});  // a crate in the gap, still passable beside it
  ASSERT_TRUE(world.Bake(g.vertices, g.indices));
  // Asked before any frame runs, so the path has to survive the bake itself.
  EXPECT_TRUE(a->hasPath());
  EXPECT_GT(WalkUntilArrived(a, 60 * 15), 0);
  EXPECT_LE(glm::distance(Pos(a), glm::vec3(-5, 0, 5)), 0.1f);
}

// The newest living world is the current one, and destroying it hands the role back to the one
// before.
TEST(NavWorldCurrent, NestsAndOutlivesNoAgent) {
  EXPECT_EQ(NavWorld::current(), nullptr);
  // On the heap so that it can be destroyed midway, while the Runtime and its agent live on.
  auto outer = std::make_unique<NavWorld>();
  {
    NavWorld inner;
    EXPECT_EQ(NavWorld::current(), &inner);
  }
  EXPECT_EQ(NavWorld::current(), outer.get());

  // A world that goes before its agents leaves them standing, not dangling.
  Runtime rt;
  NavAgent* agent = nullptr;
  rt.RegisterScene("s", [&](Scene& s) { agent = s.CreateObject("npc")->AddComponent<NavAgent>(); });
  navtest::Geometry g;
  g.Floor(-5, -5, 5, 5);
  ASSERT_TRUE(outer->Bake(g.vertices, g.indices));
  rt.LoadScene("s");
  ASSERT_TRUE(agent->isOnNavMesh());
  outer.reset();
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
  // Steps the scene once with the world gone, to show that the agent no longer reaches for it.
  rt.Frame(kFrame);
  EXPECT_EQ(NavWorld::current(), nullptr);
}

}  // namespace

namespace {

using engine::nav::NavBakeSettings;

TEST_F(NavAgentTest, DoorClosingAheadTurnsTheWalkAndOpeningResumesIt) {
  Load();
  auto g = navtest::WalledFloor();
  NavBakeSettings s;
  s.doors.push_back({{6, -1, -1}, {10, 1, 1}, true});  // the gap east of the wall
  ASSERT_TRUE(world.Bake(g.vertices, g.indices, s));
  NavAgent* a = agents[0];
  glm::vec3 goal{-5, 0, 5};
  ASSERT_TRUE(a->SetDestination(goal));
  // One second at 3.5 m/s is at most 3.5 m, so the agent is still south of the wall, well short of
  // the door.
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);

  // The warning and the Partial status are expected without a frame, so closing through the world
  // replans its agents within the call.
  auto lines = Logged([&] { EXPECT_TRUE(world.SetDoorOpen(0, false)); });
  EXPECT_TRUE(Says(lines, "NavAgent 'npc': destination (-5.00, 0.00, 5.00) cannot be reached"));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  ASSERT_GT(WalkUntilArrived(a, 60 * 10), 0);
  // The reachable point nearest the goal is on the south face of the wall, straight below it.
  EXPECT_LT(glm::distance(Pos(a), glm::vec3(-5, 0, -0.9f)), 0.3f);

  // Opened behind the world's back, through the mesh: the next step notices.
  world.mesh().SetDoorOpen(0, true);
  // The agent still reads as arrived on its old partial path here. WalkUntilArrived steps a frame
  // before checking, which gives the agent the chance to notice the door and replan.
  ASSERT_GT(WalkUntilArrived(a, 60 * 15), 0);
  EXPECT_LE(glm::distance(Pos(a), goal), 0.1f);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
}

TEST_F(NavAgentTest, CrowdGoesTheLongWayRoundAClosedDoor) {
  // A wall across the middle with a gap at either end; the east gap is a closed door.
  navtest::Geometry g;
  g.Floor(-10, -10, 10, 10);
  g.Box({-6, 0, -0.5f}, {6, 3, 0.5f});
  NavBakeSettings s;
  s.doors.push_back({{6, -1, -1}, {10, 1, 1}, false});
  // Replaces the fixture's walled floor before Load(), so the agent starts on this mesh with the
  // door already shut.
  ASSERT_TRUE(world.Bake(g.vertices, g.indices, s));
  starts = {{5, 0, -3}};
  Load();
  NavAgent* a = agents[0];
  ASSERT_TRUE(a->SetDestination({5, 0, 3}));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  bool east = false;
  // The way east would be about 7 m and the way west about 25 m, so an agent that ignored the door
  // would show up at x > 6. Position is sampled every frame because the end point alone can't tell
  // the routes apart.
  ASSERT_GT(WalkUntilArrived(a, 60 * 20, [&] { east |= Pos(a).x > 6; }), 0);
  EXPECT_FALSE(east);
  EXPECT_LE(glm::distance(Pos(a), glm::vec3(5, 0, 3)), 0.1f);
}

}  // namespace
