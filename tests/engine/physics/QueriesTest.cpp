/*
 * Checks rays, sphere overlaps and box bounds queries against small scenes whose answers can be
 * worked out by hand. Colliders are placed first, then SyncTransforms or a step carries their
 * poses into the world, and the queries come after that. The fixture's Box syncs before it
 * returns, while objects built by hand or changed later get an explicit sync. Filtering goes by
 * layer mask and by a trigger mode that can defer to the world's own flag. Malformed arguments
 * must give an empty result and one log line.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

#include <glm/gtc/quaternion.hpp>

namespace physics_test {
namespace {

using PhysicsQueries = PhysicsFixture;

// Both differ from layer 0, which Box uses by default, and from layer 9, which the table below
// needs empty.
constexpr int kWallLayer = 3;
constexpr int kTriggerLayer = 5;

TEST_F(PhysicsQueries, RayHonoursLayersAndTriggers) {
  Floor()->tag = "Beach";
  Box("wall", {0, 1, 5}, {4, 2, 0.2f}, kWallLayer);
  Box("zone", {0, 1, 3}, {4, 2, 1}, kTriggerLayer, /*trigger=*/true);
  // The ray runs along +z at half the wall's height. It meets the zone at 3 - 0.5 = 2.5 and the
  // wall at 5 - 0.1 = 4.9, so the distance alone tells which one stopped it.
  const glm::vec3 eye{0, 1, 0}, ahead{0, 0, 1};

  struct Case {
    const char* what;
    ph::LayerMask mask;
    ph::QueryTriggers triggers;
    const char* hit;  // null: nothing
    float distance;
  } cases[] = {
      {"all layers, triggers by default", ph::kAllLayers, ph::QueryTriggers::UseGlobal, "zone", 2.5f},
      {"all layers, triggers ignored", ph::kAllLayers, ph::QueryTriggers::Ignore, "wall", 4.9f},
      {"wall layer only", ph::LayerBit(kWallLayer), ph::QueryTriggers::Collide, "wall", 4.9f},
      {"trigger layer, triggers ignored", ph::LayerBit(kTriggerLayer), ph::QueryTriggers::Ignore, nullptr, 0},
      {"a layer nothing is on", ph::LayerBit(9), ph::QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    auto hit = world.Raycast(eye, ahead, 50, c.mask, c.triggers);
    if (!c.hit) {
      EXPECT_FALSE(hit) << c.what;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name, c.hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3) << c.what;
    // Both boxes are met on the face towards the eye, so one normal serves for the whole table.
    EXPECT_NEAR(hit->normal.z, -1, 1e-4) << c.what;
    EXPECT_EQ(hit->collider->gameObject(), hit->object) << c.what;
  }

  // Too short a ray stops before the wall; a ray down finds the tagged ground.
  EXPECT_FALSE(world.Raycast(eye, ahead, 4.8f, ph::LayerBit(kWallLayer)));
  // The direction has length 2 on purpose: the distance must still come out as 3 world units, not
  // 1.5 direction lengths.
  auto ground = world.Raycast({2, 3, 2}, {0, -2, 0});
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->object->tag, "Beach");
  EXPECT_NEAR(ground->point.y, 0, 1e-4);
  EXPECT_NEAR(ground->distance, 3, 1e-4);

  // UseGlobal reads this flag, so the same default ray that stopped at the zone above now passes
  // through to the wall.
  world.queriesHitTriggers = false;
  EXPECT_EQ(world.Raycast(eye, ahead)->object->name, "wall");
}

TEST_F(PhysicsQueries, RayMeetsEachShapeWhereItIs) {
  engine::GameObject* ball = scene().CreateObject("ball");
  ball->transform().SetLocalPosition({0, 1, 5});
  ball->AddComponent<ph::SphereCollider>()->SetRadius(0.5f);
  engine::GameObject* pill = scene().CreateObject("pill");
  pill->transform().SetLocalPosition({0, 1, 10});
  pill->AddComponent<ph::CapsuleCollider>();  // radius 0.5, height 2: from y 0 to 2
  engine::GameObject* slab = Box("slab", {0, 1, 15}, {1, 2, 3});
  slab->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));  // now 1 x 3 x 2
  engine::GameObject* big = Box("big", {20, 1, 0}, {1, 1, 1});
  big->transform().SetLocalScale({2, 2, 2});
  // Box synced the big box before its scale was set, so this sync is the one that takes the scale
  // in.
  world.SyncTransforms();

  // Expected values come from plain geometry. The off-centre ray passes the ball 0.3 from its axis
  // and meets it sqrt(0.25 - 0.09) = 0.4 before its centre, at 5 - 0.4 = 4.6, with normal (0.3, 0,
  // -0.4) / 0.5. The capsule's lower cap is centred at y 0.5, so the same offset gives y 0.1,
  // which is 3.1 above the start. The turned slab spans y -0.5 to 2.5 and z 14 to 16.
  struct Case {
    const char* what;
    glm::vec3 from, dir;
    const char* hit;
    float distance;
    glm::vec3 normal;
  } cases[] = {
      {"sphere, centre", {0, 1, 0}, {0, 0, 1}, "ball", 4.5f, {0, 0, -1}},
      {"sphere, off centre", {0.3f, 1, 0}, {0, 0, 1}, "ball", 4.6f, {0.6f, 0, -0.8f}},
      {"capsule, side", {-5, 1, 10}, {1, 0, 0}, "pill", 4.5f, {-1, 0, 0}},
      {"capsule, top cap", {0, 5, 10}, {0, -1, 0}, "pill", 3.f, {0, 1, 0}},
      {"capsule, bottom cap off axis", {0.3f, -3, 10}, {0, 1, 0}, "pill", 3.1f, {0.6f, -0.8f, 0}},
      {"rotated box, side", {0, 1, 12}, {0, 0, 1}, "slab", 2.f, {0, 0, -1}},
      {"rotated box, top", {0, 5, 15.9f}, {0, -1, 0}, "slab", 2.5f, {0, 1, 0}},
      {"scaled box", {20, 5, 0}, {0, -1, 0}, "big", 3.f, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    auto hit = world.Raycast(c.from, c.dir, 20);
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name, c.hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4) << c.what;
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0, 1e-4) << c.what;
    // Holds only while the directions in the table have unit length, because the distance is in
    // world units.
    EXPECT_NEAR(glm::length(hit->point - (c.from + c.dir * c.distance)), 0, 1e-4) << c.what;
  }
  // Past the end of the capsule's side and between the shapes: nothing.
  EXPECT_FALSE(world.Raycast({-5, 2.6f, 10}, {1, 0, 0}, 20));
  // Starts behind the ball, whose far side is at 5.5, and ends at 9.4, just short of the capsule's
  // side at 9.5.
  EXPECT_FALSE(world.Raycast({0, 1, 6}, {0, 0, 1}, 3.4f));
}

TEST_F(PhysicsQueries, RaycastAllIsNearestFirstAndOverlapFindsTouching) {
  Box("a", {0, 1, 2}, {1, 1, 0.2f});
  Box("b", {0, 1, 4}, {1, 1, 0.2f});
  Box("c", {0, 1, 6}, {1, 1, 0.2f}, kWallLayer);
  auto all = world.RaycastAll({0, 1, 0}, {0, 0, 1}, 100);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object->name, "a");
  EXPECT_EQ(all[1].object->name, "b");
  EXPECT_EQ(all[2].object->name, "c");
  // The inverted mask means all layers but the wall's, which drops c.
  EXPECT_EQ(world.RaycastAll({0, 1, 0}, {0, 0, 1}, 100, ~ph::LayerBit(kWallLayer)).size(), 2u);

  // The facing sides of a and b, at 2.1 and 3.9, are both 0.9 from the centre: a radius of 0.95
  // reaches them and 0.8 reaches neither. Their centres are 1 away, so it is the surface that
  // counts.
  auto near = world.OverlapSphere({0, 1, 3}, 0.95f);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0]->gameObject()->name, "a");
  EXPECT_EQ(near[1]->gameObject()->name, "b");
  EXPECT_TRUE(world.OverlapSphere({0, 1, 3}, 0.8f).empty());
}

// The bounds query finds the colliders whose bounds meet the box, by layer and trigger, and a
// bad box finds nothing (one warning each).
TEST_F(PhysicsQueries, BoundsInBoxFindsTheBroadphaseCandidates) {
  Box("a", {0, 1, 2}, {1, 1, 0.2f});
  Box("far", {0, 1, 9}, {1, 1, 0.2f});
  Box("wall", {0, 1, 3}, {1, 1, 0.2f}, kWallLayer);
  Box("zone", {0, 1, 2.5f}, {1, 1, 0.2f}, kTriggerLayer, /*trigger=*/true);
  world.Step(1.f / 60.f);
  // Compares names as a set, so the test does not depend on the order in which colliders are
  // found.
  auto names = [](const std::vector<ph::Collider*>& found) {
    std::set<std::string> n;
    for (auto* c : found) n.insert(c->gameObject()->name);
    return n;
  };
  // In z the box runs from 1.5 to 3.5, which takes in a, the zone and the wall; the far box begins
  // at 8.9.
  const glm::vec3 lo{-1, 0, 1.5f}, hi{1, 2, 3.5f};
  EXPECT_EQ(names(world.BoundsInBox(lo, hi, ph::kAllLayers, ph::QueryTriggers::Collide)),
            (std::set<std::string>{"a", "wall", "zone"}));
  EXPECT_EQ(names(world.BoundsInBox(lo, hi, ~ph::LayerBit(kWallLayer), ph::QueryTriggers::Ignore)),
            (std::set<std::string>{"a"}));
  engine::log::EnableCapture(true);
  EXPECT_TRUE(world.BoundsInBox(hi, lo).empty()) << "an inside-out box";
  // One infinite coordinate is enough for a refusal, though the other five are finite.
  EXPECT_TRUE(world.BoundsInBox(lo, {1, 2, ph::kInfinity}).empty()) << "an endless box";
  EXPECT_EQ(engine::log::TakeCaptured().size(), 2u);
  engine::log::EnableCapture(false);
}

TEST_F(PhysicsQueries, RayFromInsideTheBodyAndMovedObjects) {
  // The camera sits inside the player's capsule: the crosshair ray must see past it.
  engine::GameObject* player = scene().CreateObject("player");
  auto* cc = player->AddComponent<ph::CharacterController>();
  cc->SetCenter({0, 1, 0});
  world.SyncTransforms();
  Box("wall", {0, 1.6f, 3}, {2, 2, 0.2f});
  auto hit = world.Raycast({0, 1.6f, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "wall");
  // ...while a ray from outside hits the capsule.
  auto back = world.Raycast({0, 1, -3}, {0, 0, 1});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->object, player);

  // Moving a static collider is seen after the next sync.
  {
    // Only z changes, so the front face goes from 2.9 to 5.9, the distance expected after the
    // sync.
    auto& t = scene().Find("wall")->transform();
    t.SetLocalPosition({t.localPosition().x, t.localPosition().y, 6});
  }
  world.SyncTransforms();
  EXPECT_NEAR(world.Raycast({0, 1.6f, 0}, {0, 0, 1})->distance, 5.9f, 1e-3);

  // A destroyed object is no longer hit, even before the end of its frame.
  rt.Destroy(scene().Find("wall"));
  EXPECT_FALSE(world.Raycast({0, 1.6f, 0}, {0, 0, 1}));
}

TEST_F(PhysicsQueries, BadInputIsRefusedWithALogLine) {
  Floor();
  engine::log::EnableCapture(true);
  // Empties the capture first, so that the count below covers these three calls alone.
  engine::log::TakeCaptured();
  EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}));
  // The floor lies 1 below the start, so a valid ray would hit it: the empty result comes from the
  // negative length.
  EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, -1, 0}, -1));
  EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, -1).empty());
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_EQ(lines.size(), 3u);
  // An infinite ray is fine.
  EXPECT_TRUE(world.Raycast({0, 1, 0}, {0, -1, 0}, ph::kInfinity));
}

}  // namespace
}  // namespace physics_test
