// Where the ores end up in the real scene, over several seeds: the wall's ores and those the
// digging lays bare lie on the ground of the crawl space or the shaft; the rest stay buried deep
// enough that none shows through a floor; none hangs in the air. (Dug out below the floor's hard
// layer counts as the shaft.) The first depth layer is
// generated even when the wall is broken in the same session as its ores were spawned.
#include "engine/terrainkit/TerrainKit.h"
#include "game/underground/Breakable.h"
#include "game/underground/RandomObjectSpawner.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::RandomObjectSpawner;
using testing_support::SceneHarness;

void LateInChain(engine::PrefStore& p) { p.SetInt("IndexMission", 26); }

// Every ore still lying in the world; "" when all rest where they may, else the first that does not.
std::string Misplaced(SceneHarness& h) {
  auto* kit = h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>();
  const auto& field = kit->field();
  const auto& s = field.Settings();
  for (auto& [layer, list] : RandomObjectSpawner::Instance->spawnedObjects)
    for (game::ItemCollect* o : list) {
      if (!o->colliderEnabled()) continue;  // being collected
      glm::vec3 p = o->transform()->position();
      bool inShaft = p.x >= s.shaftMin.x - 0.05f && p.x <= s.shaftMax.x + 0.05f && p.z >= s.shaftMin.y - 0.05f &&
                     p.z <= s.shaftMax.y + 0.05f;
      std::string what = "ore of layer " + std::to_string(layer) + " at (" + std::to_string(p.x) + ", " +
                         std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
      if (field.DistanceAt(p) < -0.05f) {
        if (!inShaft && p.y > s.hardFloorY) return what + " is buried too near a floor";
        continue;
      }
      // Dug out under the floor (below its hard layer) is the shaft too.
      if (!inShaft && p.y > s.hardFloorY) return what + " lies outside the crawl space and the shaft";
      if (field.DistanceAt(p - glm::vec3(0, 0.06f, 0)) >= 0) return what + " hangs in the air";
    }
  return "";
}

TEST(OresRest, WallAndDugOutOresLieOnTheGroundOfTheCrawlSpaceOrTheShaft) {
  for (uint64_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SceneHarness h(LateInChain);
    h.rt().random.Seed(seed);
    h.Step(20);
    auto* spawner = RandomObjectSpawner::Instance;
    ASSERT_EQ(spawner->spawnedObjects[RandomObjectSpawner::kWallLayer].size(), 10u) << "the wall section is full";

    // Broken in this session: its ores drop into the crawl space, the first layer is made.
    for (auto* w : h.scene().FindObjectsOfType<game::Breakable>())
      if (w->num == 1) w->CallBreak();
    h.StepSeconds(4);
    const int first = spawner->FirstLayerKey();
    ASSERT_NE(first, RandomObjectSpawner::kWallLayer);
    EXPECT_EQ(spawner->spawnedObjects[first].size(), 13u * 13u) << "one duck per cell column";
    EXPECT_EQ(spawner->spawnedObjects[RandomObjectSpawner::kWallLayer].size(), 10u) << "the wall's ores are kept";
    EXPECT_EQ(Misplaced(h), "") << "after the break";

    // A pit down the shaft, under the layer's ores there: what is laid bare drops to its floor.
    auto* kit = h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>();
    for (float y = -0.3f; y > -2.6f; y -= 0.35f)
      for (float x : {1.2f, 1.8f})
        for (float z : {4.6f, 5.2f, 5.8f, 6.6f, 7.2f}) kit->Modify({x, y, z}, 0, 0, 2, 1, 0.9f);
    h.StepSeconds(1);
    EXPECT_EQ(Misplaced(h), "") << "after digging";

    std::vector<glm::vec3> kept;
    for (auto* o : spawner->spawnedObjects[RandomObjectSpawner::kWallLayer]) kept.push_back(o->transform()->position());
    h.Restart();
    h.StepSeconds(1);
    EXPECT_EQ(Misplaced(h), "") << "after a restart";
    std::vector<glm::vec3> restored;
    for (auto* o : RandomObjectSpawner::Instance->spawnedObjects[RandomObjectSpawner::kWallLayer])
      restored.push_back(o->transform()->position());
    EXPECT_EQ(restored, kept) << "the wall's ores come back where they lay";
  }
}

// A record written before the depth layers had keys of their own holds the wall's ores under
// -1, where the wall stood; with the wall broken they come back lying in the crawl space.
TEST(OresRest, AnOldRecordOfTheWallsOresIsLaidOnTheCrawlSpaceFloor) {
  SceneHarness h([](engine::PrefStore& p) {
    LateInChain(p);
    p.SetInt("breaked1", 1);
    p.SetString("SpawnedObjects",
                R"({"objectsByLayer":{"-1":{"1":{"objectId":1,"prefabID":0,"x":1.2,"y":0.9,"z":4.1},)"
                R"("2":{"objectId":2,"prefabID":3,"x":1.9,"y":0.3,"z":4.05}}}})");
  });
  h.StepSeconds(1);
  ASSERT_EQ(RandomObjectSpawner::Instance->spawnedObjects[RandomObjectSpawner::kWallLayer].size(), 2u);
  EXPECT_EQ(Misplaced(h), "");
}

}  // namespace
