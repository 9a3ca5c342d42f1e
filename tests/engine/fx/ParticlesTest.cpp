// The particle pool: a burst starts at its point and flies off the surface, falls and comes to
// rest where its burst says, fades and dies; the pool never grows and a full one spawns what fits.
#include "engine/fx/Particles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::fx::BurstSpec;
using engine::fx::ParticleEmitter;

// Speeds and lives are ranges, and the step counts in the tests below depend on lives of 0.5 to 1
// second. restBelow equals the height of 0.7 the first test spawns at, which puts its floor at y =
// 0.
BurstSpec Chips(int count) {
  BurstSpec s;
  s.count = count;
  s.speedMin = 1.f, s.speedMax = 2.f;
  s.lifeMin = 0.5f, s.lifeMax = 1.f;
  s.restBelow = 0.7f;
  return s;
}

TEST(Particles, ABurstLeavesTheSurfaceFallsRestsAndDiesOut) {
  struct Case {
    glm::vec3 at, normal;
  };
  const Case cases[] = {
      {{1.5f, 0.7f, 4.0f}, {0, 0, -1}},  // a wall facing the player
      {{0.f, 0.7f, 0.f}, {0, 1, 0}},     // the ground
      {{0.f, 0.7f, 0.f}, {0, 0, 0}},     // no normal: thrown up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << "," << c.normal.y << "," << c.normal.z);
    ParticleEmitter e(64);
    const engine::fx::Particle* pool = e.particles();
    ASSERT_EQ(e.Burst(Chips(20), c.at, c.normal), 20);
    ASSERT_EQ(e.alive(), 20);
    // Mirrors the fallback for a zero normal, so the dot product below tests against straight up.
    glm::vec3 n = glm::length(c.normal) > 0 ? c.normal : glm::vec3(0, 1, 0);
    for (int i = 0; i < e.alive(); ++i) {
      const auto& p = e.particles()[i];
      EXPECT_LT(glm::distance(p.position, c.at), 0.02f) << "spawned at the hit point";
      EXPECT_GE(glm::dot(p.velocity, n), 0.f) << "thrown off the surface, not into it";
      EXPECT_FLOAT_EQ(p.Fade(), 1.f);
    }
    float lowest = 1e9f;
    // Thirty steps make 0.5 s, the shortest life, so some chips may be gone while longer-lived
    // ones remain. Live particles fill the indices from 0 to alive() - 1, which is what the loops
    // read.
    for (int f = 0; f < 30; ++f) {
      e.Step(1.f / 60.f);
      for (int i = 0; i < e.alive(); ++i) lowest = std::min(lowest, e.particles()[i].position.y);
    }
    ASSERT_GT(e.alive(), 0) << "still in the air after half a second";
    EXPECT_GE(lowest, c.at.y - 0.7f - 1e-4f) << "they rest on the floor below, not under it";
    for (int i = 0; i < e.alive(); ++i) EXPECT_LT(e.particles()[i].Fade(), 1.f) << "fading";
    // Sixty more steps bring the age to 1.5 s, past the longest life of 1 s.
    for (int f = 0; f < 60; ++f) e.Step(1.f / 60.f);
    EXPECT_EQ(e.alive(), 0) << "every one dies within its longest life";
    EXPECT_EQ(e.particles(), pool) << "the pool was never reallocated";
    EXPECT_EQ(e.capacity(), 64);
  }
}

TEST(Particles, AFullPoolSpawnsWhatFitsAndFreedSlotsAreReused) {
  ParticleEmitter e(16);
  EXPECT_EQ(e.Burst(Chips(10), {0, 1, 0}, {0, 1, 0}), 10);
  // 16 slots less the 10 in use leave 6; the return value is the number spawned, not the number
  // asked for.
  EXPECT_EQ(e.Burst(Chips(10), {0, 1, 0}, {0, 1, 0}), 6) << "only the free slots";
  EXPECT_EQ(e.Burst(Chips(10), {0, 1, 0}, {0, 1, 0}), 0);
  EXPECT_EQ(e.alive(), 16);
  // 70 / 60 is about 1.17 s, longer than the longest life, so the pool empties.
  for (int f = 0; f < 70; ++f) e.Step(1.f / 60.f);
  EXPECT_EQ(e.alive(), 0);
  EXPECT_EQ(e.Burst(Chips(10), {0, 1, 0}, {0, 1, 0}), 10) << "dead slots serve the next strike";
  e.Step(0.f);
  e.Step(-1.f);
  EXPECT_EQ(e.alive(), 10) << "no time, no ageing";
}

TEST(Particles, ABadCapacityFallsBackToTheDefault) {
  ParticleEmitter e(0);
  EXPECT_EQ(e.capacity(), ParticleEmitter::kDefaultCapacity);
}

}  // namespace
