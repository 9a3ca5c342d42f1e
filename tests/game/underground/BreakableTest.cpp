/*
 * Strikes a breakable wall until it gives way and follows what comes after: the pieces replace the
 * intact wall and fly off, the wall disappears, and the spawner opens the space behind it. The
 * scene is built by hand with a wall, its pieces, a spawner and a mission manager. The broken
 * state is saved in a store owned by the fixture, so a second scene on the same store stands for a
 * restart.
 */
#include "game/underground/Breakable.h"

#include "app/lib/EngineSystems.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "game/missions/MissionManager.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

// A wall of four pieces in front of a spawner, in a store that lives across "restarts".
struct WallScene {
  // Declared before the systems, which are bound to it and therefore have to be built after it and
  // destroyed before it.
  engine::Runtime rt;
  app::EngineSystems systems{rt};
  engine::Material crack{"lit"};
  Breakable* wall = nullptr;
  RandomObjectSpawner* spawner = nullptr;
  MissionManager* missions = nullptr;
  std::vector<engine::physics::Rigidbody*> pieces;

  WallScene() {
    rt.RegisterScene("s", [this](engine::Scene& s) {
      missions = s.CreateObject("Missions")->AddComponent<MissionManager>();
      auto* w = s.CreateObject("Wall1");
      w->transform().SetPosition({0, 1, -2});
      wall = w->AddComponent<Breakable>();
      wall->num = 1;
      wall->breaking = &crack;
      auto* intact = s.CreateObject("Intact", w);
      intact->tag = "break";
      wall->col = intact->AddComponent<engine::physics::BoxCollider>();
      wall->startObj = intact;
      auto* broken = s.CreateObject("Pieces", w);
      for (int i = 0; i < 4; ++i) {
        auto* p = s.CreateObject("Piece", broken);
        // The pieces sit at x = -0.3, -0.1, 0.1 and 0.3, a spacing equal to their width of 0.2, so
        // they stand edge to edge without overlapping.
        p->transform().SetLocalPosition({-0.3f + 0.2f * i, 0, 0});
        p->AddComponent<engine::physics::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        pieces.push_back(p->AddComponent<engine::physics::Rigidbody>());
      }
      // The pieces stay switched off until the wall breaks, so their bodies do not fall or collide
      // behind the intact wall.
      broken->SetActive(false);
      wall->breakObj = broken;
      wall->rbs = pieces;
      spawner = s.CreateObject("Spawner")->AddComponent<RandomObjectSpawner>();
      spawner->breaked = wall;
      // Makes a bare ore in place of a finished model. It holds the scene by reference, so it may
      // be called only while that scene lives.
      spawner->oreTemplates = [&s](ObjectType t, glm::vec3 p, engine::Transform*) {
        auto* o = s.CreateObject("Ore");
        o->transform().SetPosition(p);
        auto* c = o->AddComponent<ItemCollect>();
        c->oreType = t;
        return c;
      };
      spawner->objectSpawnInWall.objects = {{ObjectType::duck, 1}};
      spawner->maxBounds2 = {0, -10, 0};
    });
    rt.LoadScene("s");
    rt.Frame(1 / 60.f);
  }
  void Seconds(float s) {
    // Runs whole frames only; a remainder shorter than a frame is dropped.
    for (int i = 0; i < static_cast<int>(s * 60); ++i) rt.Frame(1 / 60.f);
  }
};

struct BreakableTest : ::testing::Test {
  // Declared before the store, so the directory is removed only after the store that uses it is
  // gone.
  testing_support::TempDir dir;
  std::unique_ptr<engine::PrefStore> store;
  void SetUp() override {
    std::string err;
    store = engine::PrefStore::Open(dir.path(), &err);
    ASSERT_TRUE(store);
    engine::SetPrefs(store.get());
  }
  // The global pointer is cleared while the store still exists, so it never points at a destroyed
  // one.
  void TearDown() override { engine::SetPrefs(nullptr); }
};

TEST_F(BreakableTest, FifthStrikeBreaksTheWallWhichIsGoneForGood) {
  {
    WallScene s;
    EXPECT_FALSE(s.spawner->isSpawnInHole);
    for (int i = 0; i < 4; ++i) s.wall->Breaking();
    EXPECT_FALSE(s.wall->broke);
    // Four of the five strikes give 4 / 5 = 0.8; the crack deepens with the number of strikes.
    EXPECT_NEAR(s.crack.GetFloat("_OcclusionStrength"), 0.8f, 1e-5);
    s.wall->Breaking();
    EXPECT_TRUE(s.wall->broke);
    // The key ends in the wall's num, here 1, which keeps the saved states of several walls apart.
    EXPECT_EQ(store->GetInt("breaked1", 0), 1);
    EXPECT_EQ(s.missions->reported, std::vector<missionType>{missionType::break_wall});
    EXPECT_TRUE(s.spawner->isSpawnInHole) << "the underground opens at once";
    EXPECT_FALSE(s.wall->col->enabled());

    // The break is saved and reported at once, but the intact wall is swapped for its pieces only
    // after a delay.
    s.Seconds(0.6f);
    EXPECT_FALSE(s.wall->startObj->activeSelf());
    EXPECT_TRUE(s.wall->breakObj->activeSelf());
    glm::vec3 before = s.pieces[0]->transform()->position();
    s.Seconds(0.3f);
    EXPECT_GT(glm::distance(s.pieces[0]->transform()->position(), before), 0.01f) << "the pieces fly";
    // Brings the time since the last strike to 0.6 + 0.3 + 2 = 2.9 s, past the 2.5 s at which the
    // wall goes.
    s.Seconds(2.f);
    EXPECT_FALSE(s.wall->gameObject()->activeSelf()) << "gone 2.5 s after the strike";
    s.wall->Breaking();  // a broken wall takes no more strikes
    EXPECT_EQ(s.missions->reported.size(), 1u);
  }
  // The first scene ended with its block, so only the saved key can tell this one that the wall is
  // broken.
  WallScene again;
  EXPECT_FALSE(again.wall->gameObject()->activeSelf());
  EXPECT_TRUE(again.spawner->isSpawnInHole) << "a restart goes straight to the layers";
}

}  // namespace
