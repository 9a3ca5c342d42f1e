/*
 * Drives the ore spawner through short sessions on a real PrefStore in a temporary directory. The
 * store and the wall outlive each SpawnerScene, so ending one scene and building another acts as a
 * quit and a new start. New layers fill over several frames while recorded ones come back in one,
 * which is why the tests step frames before they count. Layer -1 holds the wall's ores, and the
 * depth layers are keyed 0, -2, -4 and so on downwards. The last test checks the record's text
 * format without a scene.
 */
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

// Owned by the fixture, so a wall broken between two sessions is still broken in the next.
struct Wall : IBreakableState {
  bool broken = false;
  bool IsBroken() const override { return broken; }
};

// A small scene: the spawner, a player, a camera, ore templates that are bare objects.
class SpawnerScene {
 public:
  // The scene keeps using the store and the wall by reference, so both must outlive it. Prefs and
  // the tween system are set before LoadScene, because the scene may need them from its start.
  explicit SpawnerScene(engine::PrefStore& store, Wall& wall) {
    engine::SetPrefs(&store);
    rt.AddSystem(&tweens);
    rt.RegisterScene("s", [&](engine::Scene& s) {
      playerObj = s.CreateObject("Player");
      // The camera is a child of the player, so moving the player moves the point from which reach
      // is measured.
      auto* cam = s.CreateObject("Camera", playerObj);
      auto* root = s.CreateObject("Ores");
      spawner = s.CreateObject("Spawner")->AddComponent<RandomObjectSpawner>();
      spawner->player = &playerObj->transform();
      spawner->_cam = &cam->transform();
      spawner->par = &root->transform();
      spawner->breaked = &wall;
      // The depth range starts at y 0 and runs down to -40, so the second bound is the lower one
      // in y.
      spawner->minBounds2 = {-2, 0, -2};
      spawner->maxBounds2 = {2, -40, 2};
      spawner->minWall = {-1, 0.5f, 1};
      spawner->maxWall = {1, 1.5f, 1.2f};
      // One duck and one coin per wall section; the expected 10 wall ores are five such sections.
      spawner->objectSpawnInWall.objects = {{ObjectType::duck, 1}, {ObjectType::coin, 1}};
      // Two levels for many layers: boots mark the first and rings the last, which lets a test
      // tell from the kind which level a layer used.
      spawner->objectsToSpawn = {DataLevel{{{ObjectType::boot, 1}}}, DataLevel{{{ObjectType::ring, 1}}}};
      // Counts the objects really created, so a test can tell reuse from the pool apart from a new
      // object.
      spawner->oreTemplates = [&s, this](ObjectType t, glm::vec3 p, engine::Transform* parent) {
        ++made;
        auto* o = s.CreateObject("Ore", parent->gameObject());
        o->transform().SetPosition(p);
        auto* c = o->AddComponent<ItemCollect>();
        c->oreType = t;
        return c;
      };
    });
    rt.LoadScene("s");
  }
  // The order matters: the scene shuts down while prefs and tweens are still there. The tween
  // system must then be taken out by hand, because it is declared after the runtime and so
  // destroyed before it.
  ~SpawnerScene() {
    rt.Shutdown();
    rt.RemoveSystem(&tweens);
    engine::SetPrefs(nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1 / 60.f);
  }
  std::vector<glm::vec3> Positions(int layer) {
    std::vector<glm::vec3> out;
    for (auto* o : spawner->spawnedObjects[layer]) out.push_back(o->transform()->position());
    return out;
  }
  engine::Runtime rt;
  engine::tween::TweenSystem tweens;
  engine::GameObject* playerObj = nullptr;
  RandomObjectSpawner* spawner = nullptr;
  int made = 0;
};

struct SpawnerTest : ::testing::Test {
  testing_support::TempDir dir;
  std::unique_ptr<engine::PrefStore> store;
  Wall wall;
  void SetUp() override {
    std::string err;
    // Open returns null on failure; the fatal assertion then keeps the test body from running with
    // no store.
    store = engine::PrefStore::Open(dir.path(), &err);
    ASSERT_TRUE(store) << err;
  }
};

TEST_F(SpawnerTest, WallSectionFillsOnePerFrameAndRestoresInOne) {
  std::vector<glm::vec3> first;
  {
    SpawnerScene s(*store, wall);
    s.Frames(1);  // Start: the first object comes at once
    EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 1u);
    s.Frames(20);
    EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 10u) << "5 sections x (1 duck + 1 coin)";
    for (auto p : s.Positions(-1)) {
      EXPECT_GE(p.x, -1);
      EXPECT_LE(p.x, 1);
      EXPECT_GE(p.y, 0.5f);
      EXPECT_LE(p.y, 1.5f);
    }
    first = s.Positions(-1);
    s.spawner->SaveObjects();
  }
  SpawnerScene s(*store, wall);
  // A freshly spawned wall would hold one ore after a single frame, so a full match here can come
  // only from the record.
  s.Frames(1);
  EXPECT_EQ(s.Positions(-1), first) << "restored whole, in the first frame";
}

// A quit in the first frames of a new game used to record the wall with the one ore spawned so
// far, and every later start took that as the whole wall. A layer still filling is left out of
// the record (those beside it stay) and is spawned whole again.
TEST_F(SpawnerTest, ALayerCutShortByAQuitIsSpawnedWholeAtTheNextStart) {
  {
    SpawnerScene s(*store, wall);
    s.Frames(3);
    // Makes sure that the save below really happens with the layer half filled.
    ASSERT_LT(s.spawner->spawnedObjects[-1].size(), 10u);
    s.spawner->SaveObjects();
  }
  {
    // Had the short layer been recorded, it would come back short here and stay so.
    SpawnerScene s(*store, wall);
    s.Frames(30);
    EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 10u);
    s.spawner->SaveObjects();
  }
  // Breaking the wall between sessions lets the next one restore the wall's ores and start a depth
  // layer together.
  wall.broken = true;
  {
    SpawnerScene s(*store, wall);
    s.Frames(3);  // the wall's ores from the record, the first depth layer filling
    ASSERT_EQ(s.spawner->spawnedObjects[-1].size(), 10u);
    ASSERT_LT(s.spawner->spawnedObjects[0].size(), 9u);
    s.spawner->SaveObjects();
  }
  SpawnerScene s(*store, wall);
  s.Frames(30);
  EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 10u) << "the whole layer beside it is kept";
  EXPECT_EQ(s.spawner->spawnedObjects[0].size(), 9u);
}

TEST_F(SpawnerTest, BrokenWallSpawnsLayersAsThePlayerDescends) {
  wall.broken = true;
  SpawnerScene s(*store, wall);
  s.Frames(1);
  auto& sp = *s.spawner;
  EXPECT_EQ(sp.activedLayers, std::vector<int>{0});
  s.Frames(30);
  // 3 x 3 cell columns (x and z from -2 to 2 in steps of 2), one boot each.
  EXPECT_EQ(sp.spawnedObjects[0].size(), 9u);

  for (int step = 1; step <= 5; ++step) {
    // The stops are y = -1.5, -3.5, -5.5, -7.5 and -9.5, each half a unit above the bottom of a
    // layer two units thick.
    s.playerObj->transform().SetPosition({0, -2.f * step + 0.5f, 0});
    s.Frames(12);
  }
  // Inside a layer the depth step rocks between the layer and the one below it (the descending
  // and ascending rules both hold there); both are listed, so nothing more is spawned.
  EXPECT_TRUE(sp.lastY == -10 || sp.lastY == -8) << sp.lastY;
  // The list holds three layers, the highest first; 0 and -4 have dropped out by now, though the
  // objects of -4 can still be looked up below.
  EXPECT_EQ(sp.activedLayers, (std::vector<int>{-6, -8, -10}));
  ASSERT_FALSE(sp.spawnedObjects[-10].empty());
  EXPECT_EQ(sp.spawnedObjects[-10][0]->oreType, ObjectType::ring) << "deeper layers use the table's last level";
  // Layer -4 reaches from -4 down to -6, with 0.2 allowed below its bottom.
  for (auto p : s.Positions(-4)) {
    EXPECT_LT(p.y, -4 + 0.0f);
    EXPECT_GT(p.y, -6 - 0.2f);
  }
}

TEST_F(SpawnerTest, LayersLeftBehindGoDarkAndComeBackWhenReachedAgain) {
  wall.broken = true;
  SpawnerScene s(*store, wall);
  auto& sp = *s.spawner;
  // Twelve frames at each stop give the spawner time to notice the new depth before the next move.
  auto goTo = [&](float y) {
    s.playerObj->transform().SetPosition({0, y, 0});
    s.Frames(12);
  };
  auto shown = [&](int layer) {
    int n = 0;
    for (auto* o : sp.spawnedObjects[layer]) n += o->gameObject()->activeSelf();
    return n;
  };
  s.Frames(30);
  for (int step = 1; step <= 5; ++step) goTo(-2.f * step + 0.5f);
  s.Frames(30);
  ASSERT_EQ(sp.spawnedObjects[-10].size(), 9u);
  EXPECT_GT(shown(-10), 0);
  EXPECT_EQ(shown(0), 0) << "the top layer left the list on the way down";

  // Climbs from y = -7.5 to 0.5, ending above the top layer, so that -10 falls off the list.
  for (int step = 4; step >= 0; --step) goTo(-2.f * step + 0.5f);
  ASSERT_EQ(std::count(sp.activedLayers.begin(), sp.activedLayers.end(), -10), 0);
  EXPECT_EQ(shown(-10), 0) << "nothing of a layer out of the list stays on";
  EXPECT_GT(shown(0), 0);

  // Taken before the second descent; an unchanged count at the end shows that the old objects were
  // switched on again.
  size_t made = s.made;
  for (int step = 1; step <= 5; ++step) goTo(-2.f * step + 0.5f);
  EXPECT_EQ(std::count(sp.activedLayers.begin(), sp.activedLayers.end(), -10), 1) << "listed again";
  EXPECT_GT(shown(-10), 0) << "its objects beside the player are on again";
  EXPECT_EQ(s.made, made) << "a layer reached again is not spawned again";
}

TEST_F(SpawnerTest, CollectedObjectsLeaveTheRecordAndThePoolsReuseThem) {
  int id = 0;
  engine::Transform* parent = nullptr;
  {
    SpawnerScene s(*store, wall);
    s.Frames(30);
    auto* o = s.spawner->spawnedObjects[-1][0];
    id = o->objId;
    parent = o->transform()->parent();
    s.spawner->RemoveObject(o);
    EXPECT_FALSE(o->gameObject()->activeSelf());
    EXPECT_EQ(s.spawner->savedObjectsByLayer[-1].count(id), 0u);
    // The position differs from where the ore lay, so the match is by kind and not by place.
    auto* again = s.spawner->GetOreFromPool(o->oreType, {5, 5, 5});
    EXPECT_EQ(again, o) << "taken from the pool, not made anew";
    EXPECT_EQ(again->transform()->parent(), parent) << "keeps the parent it had";
    // Handed back before the save, so the ore is out of the world when the session ends.
    s.spawner->ReturnOreToPool(again);
    s.spawner->SaveObjects();
  }
  SpawnerScene s(*store, wall);
  s.Frames(1);
  // Ten less the collected one: a recorded layer counts as complete and is not topped up to ten.
  EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 9u);
  for (auto* o : s.spawner->spawnedObjects[-1]) EXPECT_NE(o->objId, id);
}

TEST_F(SpawnerTest, EachSaveStoresTheRecordAsItIsNow) {
  SpawnerScene s(*store, wall);
  s.Frames(30);
  auto& sp = *s.spawner;
  // Parses the text in the store on each call, so it sees what SaveObjects wrote and not what the
  // spawner holds in memory.
  auto stored = [&] { return ReadSpawnRecord(store->GetString("SpawnedObjects")).layers; };
  sp.SaveObjects();
  EXPECT_EQ(stored()[-1].size(), 10u);
  sp.RemoveObject(sp.spawnedObjects[-1][0]);
  sp.SaveObjects();
  EXPECT_EQ(stored()[-1].size(), 9u) << "a collected object leaves the stored record at the next save";
  // Removes the stored text behind the spawner's back, while its own record stays the same as at
  // the last save.
  store->DeleteKey("SpawnedObjects");
  sp.SaveObjects();
  EXPECT_EQ(stored()[-1].size(), 9u) << "a stored copy gone is written again though nothing changed";
  sp.CallReset();
  s.Frames(30);
  sp.SaveObjects();
  EXPECT_EQ(stored()[-1].size(), 10u) << "after a reset, the new layer";
}

TEST_F(SpawnerTest, ResetDeletesTheRecordAtOnceAndSpawnsAfresh) {
  SpawnerScene s(*store, wall);
  s.Frames(30);
  auto before = s.Positions(-1);
  s.spawner->SaveObjects();
  ASSERT_TRUE(store->HasKey("SpawnedObjects"));
  s.spawner->CallReset();
  // Checked before another frame runs, so a quit right after the reset cannot bring the old layer
  // back.
  EXPECT_FALSE(store->HasKey("SpawnedObjects"));
  s.Frames(30);
  EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 10u);
  EXPECT_NE(s.Positions(-1), before);
  EXPECT_EQ(s.made, 10) << "the reset reused the pooled objects";
}

TEST_F(SpawnerTest, MalformedRecordIsKeptAsideAndTheWorldStartsEmpty) {
  store->SetString("SpawnedObjects", "{\"objectsByLayer\": [1, 2");
  // Capture must be on before the scene is built, or a message logged while the record is read
  // would be missed.
  engine::log::EnableCapture(true);
  SpawnerScene s(*store, wall);
  s.Frames(1);
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  // The text is kept exactly as it was, under a key of its own, so later saves do not overwrite
  // it.
  EXPECT_EQ(store->GetString(RandomObjectSpawner::kUnreadableKey), "{\"objectsByLayer\": [1, 2");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.find("SpawnedObjects") != std::string::npos; }));
  s.Frames(30);
  EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 10u);
}

TEST_F(SpawnerTest, OnlyObjectsWithinReachOfTheCameraAreShown) {
  wall.broken = true;
  SpawnerScene s(*store, wall);
  s.Frames(40);  // the top layer, 9 objects
  // A corner column: the opposite one is about 5.7 away on the flat, well beyond the reach of 2
  // set next.
  s.playerObj->transform().SetPosition({-2.f, -0.5f, -2.f});
  s.spawner->checkDis = 2.f;
  s.Frames(1);
  s.spawner->lastArea = {99, 99};  // as if the player had crossed into another column
  s.Frames(3);
  int shown = 0;
  for (auto* o : s.spawner->spawnedObjects[0]) {
    float d = glm::distance(o->transform()->position(), s.playerObj->transform().position());
    // The camera was given no offset from the player, so the player's position serves for the
    // distance.
    EXPECT_EQ(o->gameObject()->activeSelf(), d <= 2.f) << d;
    shown += o->gameObject()->activeSelf();
  }
  // With at least one ore on and at least one off, the loop above has tested both sides of the
  // limit.
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 9);
}

TEST_F(SpawnerTest, CollectingAnOrePutsItInTheBagAndTakesItOutOfTheRecord) {
  SpawnerScene s(*store, wall);
  // The shared scene has no bag, so this test adds one before the first frame for the ore to go
  // into.
  auto* bag = s.rt.activeScene()->CreateObject("Bag")->AddComponent<InventoryManager>();
  s.Frames(30);
  auto* ore = s.spawner->spawnedObjects[-1].front();
  int id = ore->objId;
  ObjectType kind = ore->oreType;
  ore->Interact();
  // The bag is credited at once, with no frame in between; leaving the spawner's lists waits for
  // the shrinking to end.
  EXPECT_EQ(bag->GetOreCount(kind), 1);
  s.Frames(30);  // it shrinks away, then goes back to its pool
  EXPECT_FALSE(ore->gameObject()->activeSelf());
  EXPECT_EQ(s.spawner->savedObjectsByLayer[-1].count(id), 0u);
  EXPECT_EQ(s.spawner->spawnedObjects[-1].size(), 9u);
}

TEST(SpawnRecord, RoundTripAndBadEntries) {
  SpawnRecordMap m;
  m[-1][3] = {3, 8, 0.1f, -2.5f, 1e-3f};
  m[-2][7] = {7, 0, 1, 2, 3};
  std::string text = WriteSpawnRecord(m);
  // Layers are written in rising numeric order, so -2 comes before -1, and floats in a short form:
  // 0.1f appears as 0.1 and still reads back as the same float.
  EXPECT_EQ(text,
            "{\"objectsByLayer\":{\"-2\":{\"7\":{\"objectId\":7,\"prefabID\":0,\"x\":1,\"y\":2,\"z\":3}},"
            "\"-1\":{\"3\":{\"objectId\":3,\"prefabID\":8,\"x\":0.1,\"y\":-2.5,\"z\":0.001}}}}");
  auto back = ReadSpawnRecord(text);
  EXPECT_FALSE(back.malformed);
  EXPECT_EQ(back.layers[-1][3].x, 0.1f);
  EXPECT_EQ(back.layers[-2][7].prefabID, 0);

  // Malformed means that the text as a whole is unusable, while skipped counts single entries
  // dropped from a usable one. A bad entry does not take its neighbours along: prefabID 42 is
  // refused and the object beside it kept. 1e99 is beyond a float and the next object lacks x, so
  // both go. A layer name that is not a number counts as one skip. 4294967299 is 2^32 + 3, which
  // cut to 32 bits would pass for 3, the key it stands under.
  struct {
    const char* text;
    bool malformed;
    size_t kept;
    int skipped;
  } cases[] = {
      {"{}", false, 0, 0},
      {"{\"objectsByLayer\":null}", false, 0, 0},
      {"not json", true, 0, 0},
      {"[1,2]", true, 0, 0},
      {"{\"objectsByLayer\":{\"0\":{\"1\":{\"objectId\":1,\"prefabID\":42,\"x\":0,\"y\":0,\"z\":0},"
       "\"2\":{\"objectId\":2,\"prefabID\":1,\"x\":0,\"y\":0,\"z\":0}}}}",
       false, 1, 1},
      {"{\"objectsByLayer\":{\"0\":{\"1\":{\"objectId\":1,\"prefabID\":1,\"x\":1e99,\"y\":0,\"z\":0},"
       "\"2\":{\"objectId\":2,\"prefabID\":1,\"y\":0,\"z\":0}}}}",
       false, 0, 2},
      {"{\"objectsByLayer\":{\"zero\":{}}}", false, 0, 1},
      // Numbers no int holds (found by fuzz_spawn_record: converting them was undefined), and a
      // fraction where a whole number belongs; the one whole number written as 3.0 is kept.
      {"{\"objectsByLayer\":{\"0\":{\"1\":{\"objectId\":1e30,\"prefabID\":1,\"x\":0,\"y\":0,\"z\":0},"
       "\"2\":{\"objectId\":2,\"prefabID\":-1e300,\"x\":0,\"y\":0,\"z\":0},"
       "\"3\":{\"objectId\":4294967299,\"prefabID\":1,\"x\":0,\"y\":0,\"z\":0},"
       "\"4\":{\"objectId\":4,\"prefabID\":1.5,\"x\":0,\"y\":0,\"z\":0},"
       "\"5\":{\"objectId\":5,\"prefabID\":3.0,\"x\":0,\"y\":0,\"z\":0}}}}",
       false, 1, 4},
      // Written by another JSON writer: spaced out, members in another order.
      {"{ \"objectsByLayer\" : { \"-4\" : { \"9\" : { \"x\": 1.5, \"objectId\": 9, \"z\": 0, \"y\": -4.5, \"prefabID\": 3 } } } }",
       false, 1, 0},
  };
  for (auto& c : cases) {
    auto r = ReadSpawnRecord(c.text);
    EXPECT_EQ(r.malformed, c.malformed) << c.text;
    size_t kept = 0;
    // Objects are summed over the layers, so a layer left with none adds nothing.
    for (auto& [l, objs] : r.layers) kept += objs.size();
    EXPECT_EQ(kept, c.kept) << c.text;
    EXPECT_EQ(r.skipped, c.skipped) << c.text;
  }
}

}  // namespace
