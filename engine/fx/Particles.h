#pragma once
// engine/fx: short-lived particles — the dust and chips of a strike, the splash of a flush.
//
// A ParticleEmitter is a component holding a fixed pool of particles in world space, made once
// at its construction: a burst takes free slots and never allocates (a burst into a full pool
// spawns what fits). Each particle flies from where it was spawned with gravity and drag, may
// come to rest on a floor height given by its burst, and fades out over its life; the dead are
// swapped out, so the live ones stay packed at the front of the pool for the renderer, which
// draws them as camera-facing soft discs (soft) or solid flakes (chips). The emitter steps in
// its Update with the scaled frame time, so a paused game holds its dust in the air.
//
// Ownership: the scene owns the emitter; a BurstSpec is a plain value the caller keeps. A
// burst with `burstOnEnable` plays each time the object is enabled (hide and show restarts
// it), from the object's position along its up axis. Draws go through the run's one random
// generator when the emitter is in a running scene (a seeded run repeats its dust), through
// the emitter's own otherwise. Main thread only.
#include "engine/core/Random.h"
#include "engine/core/Registry.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <limits>
#include <vector>

namespace engine::fx {

struct BurstSpec {
  int count = 12;
  glm::vec4 colorA{1.f}, colorB{1.f};  // each particle takes a random mix of the two
  float speedMin = 0.5f, speedMax = 2.f;  // m/s at spawn
  float spread = 0.6f;                    // 0 straight along the normal .. 1 a whole hemisphere
  float lifeMin = 0.6f, lifeMax = 1.2f;   // seconds
  float sizeMin = 0.02f, sizeMax = 0.05f;  // metres across
  float grow = 0.f;      // metres of size gained per second (a dust puff spreads)
  float gravity = 9.81f;  // m/s², down
  float drag = 1.f;       // 1/s: the share of speed lost per second
  bool soft = false;      // a soft disc fading to its rim (dust) rather than a solid flake
  // A particle stops falling at this many metres below its spawn point (NaN: falls forever).
  float restBelow = std::numeric_limits<float>::quiet_NaN();
};

struct Particle {
  glm::vec3 position{0.f};
  glm::vec3 velocity{0.f};
  glm::vec4 color{1.f};
  float size = 0.f, grow = 0.f;
  float age = 0.f, life = 1.f;
  float gravity = 0.f, drag = 0.f;
  float floorY = -std::numeric_limits<float>::infinity();
  float spin = 0.f;  // the flake's turn in its screen plane, radians
  bool soft = false;

  // 1 at birth, falling to 0 at the end of its life (faster towards the end).
  float Fade() const {
    float t = age / life;
    return t >= 1.f ? 0.f : 1.f - t * t;
  }
};

class ParticleEmitter : public Registered<ParticleEmitter> {
 public:
  static constexpr int kDefaultCapacity = 512;
  explicit ParticleEmitter(int capacity = kDefaultCapacity);

  // Spawns `spec.count` particles (as many as fit) at `at`, thrown about `normal`; returns how
  // many were spawned. A zero normal throws them up.
  int Burst(const BurstSpec& spec, glm::vec3 at, glm::vec3 normal);
  // Moves and ages every live particle by `dt` seconds and drops the dead.
  void Step(float dt);
  void Clear() { alive_ = 0; }

  int alive() const { return static_cast<int>(alive_); }
  int capacity() const { return static_cast<int>(pool_.size()); }
  const Particle* particles() const { return pool_.data(); }  // the first alive() are live

  bool burstOnEnable = false;
  BurstSpec onEnable;

  void Update() override;
  void OnEnable() override;

 private:
  Random& Rng();
  std::vector<Particle> pool_;
  size_t alive_ = 0;
  Random own_;
};

}  // namespace engine::fx
