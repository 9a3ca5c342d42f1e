#include "engine/physics/CapsuleSweep.h"

#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <random>

namespace physics_test {
namespace {

using PhysicsCapsuleSweep = PhysicsFixture;

// A bumpy shaft wall, one sliver triangle and a slanted slab, in a turned and scaled chunk next
// to a plain one and a box: every sweep, many of them grazing or starting in contact, must find
// what Bullet's own sweep finds, to the same fraction and normal.
TEST_F(PhysicsCapsuleSweep, FindsWhatBulletsOwnSweepFinds) {
  std::vector<glm::vec3> pos;
  std::vector<uint32_t> idx;
  const int sides = 16, rings = 12;
  for (int r = 0; r <= rings; ++r)
    for (int k = 0; k < sides; ++k) {
      float a = 6.2831853f * k / sides, y = r * 0.3f;
      float rad = 0.7f + 0.05f * std::sin(3 * a + 4 * y);
      pos.push_back({rad * std::cos(a), y, rad * std::sin(a)});
    }
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < sides; ++k) {
      uint32_t a = r * sides + k, b = r * sides + (k + 1) % sides;
      idx.insert(idx.end(), {a, a + sides, b, b, a + sides, b + sides});
    }
  const uint32_t n = static_cast<uint32_t>(pos.size());
  pos.insert(pos.end(), {{-0.3f, 1.f, 0.f}, {0.3f, 1.f, 0.001f}, {0.f, 1.02f, 0.f},        // sliver
                         {-2.f, 0.f, -2.f}, {2.f, 0.6f, -2.f}, {-2.f, 0.f, 2.f}, {2.f, 0.6f, 2.f}});  // slab
  idx.insert(idx.end(), {n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 5, n + 4, n + 6});
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* o = scene().CreateObject("chunk");
    o->transform().SetLocalPosition({i * 3.f, 0, 0});
    if (i == 1) {
      o->transform().SetLocalRotation(glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 2, 0.5f))));
      o->transform().SetLocalScale({1.2f, 0.9f, 1.1f});
    }
    ASSERT_TRUE(o->AddComponent<ph::MeshCollider>()->SetMesh(pos, idx));
  }
  Box("box", {1.5f, 0.5f, 1.5f}, {1, 1, 1});
  world.SyncTransforms();

  btCapsuleShape capsule(0.4f, 1.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  int hits = 0;
  // Returns whether it hit, and where the capsule stopped with the surface's normal.
  auto same = [&](const btVector3& from, const btVector3& d, btVector3& stop, btVector3& normal) {
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + d);
    btCollisionWorld::ClosestConvexResultCallback ours(a.getOrigin(), b.getOrigin()),
        bullets(a.getOrigin(), b.getOrigin());
    ph::SweepConvex(world.bullet(), &capsule, a, b, ours);
    world.bullet().convexSweepTest(&capsule, a, b, bullets, 0);
    EXPECT_EQ(ours.hasHit(), bullets.hasHit());
    if (!bullets.hasHit() || !ours.hasHit()) return false;
    EXPECT_NEAR(ours.m_closestHitFraction, bullets.m_closestHitFraction, 1e-6f);
    EXPECT_LT((ours.m_hitNormalWorld - bullets.m_hitNormalWorld).length(), 1e-5f);
    EXPECT_EQ(ours.m_hitCollisionObject, bullets.m_hitCollisionObject);
    stop = from + d * bullets.m_closestHitFraction;
    normal = bullets.m_hitNormalWorld;
    return true;
  };
  for (int i = 0; i < 1000; ++i) {
    btVector3 from(1.5f + 2.5f * u(rng), 1.8f + 1.8f * u(rng), 1.2f * u(rng));
    float len = i % 3 == 0 ? 0.02f : (i % 3 == 1 ? 0.3f : 2.5f);
    btVector3 d(u(rng), u(rng), u(rng));
    if (i % 5 == 0) d = btVector3(0, -1, 0);
    if (d.length2() < 1e-4f) continue;
    d = d.normalized() * len * (0.2f + 0.8f * std::abs(u(rng)));
    SCOPED_TRACE(testing::Message() << "sweep " << i);
    btVector3 stop, n;
    if (!same(from, d, stop, n)) continue;
    ++hits;
    // Then as the controller goes on: a skin's width or a hair off the surface, sliding
    // along it, or a little into it.
    if (n.length2() < 0.5f) continue;
    btVector3 along = d - n * d.dot(n);
    for (float off : {0.01f, 0.004f, 0.0015f})
      for (float into : {0.f, 0.02f}) {
        btVector3 s2, n2;
        same(stop + n * off, along - n * into * d.length(), s2, n2);
      }
  }
  // Not a vacuous match: a good share of the sweeps hit something.
  EXPECT_GT(hits, 200);
}

}  // namespace
}  // namespace physics_test
