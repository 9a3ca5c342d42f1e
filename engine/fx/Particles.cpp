/*
 * Keeps the live particles packed in the first alive_ slots of a pool sized once in the
 * constructor. Burst fills the slots just behind them, Step ages and moves them and closes gaps,
 * Update calls Step with the scaled frame time, and OnEnable may start a burst by itself.
 */
#include "engine/fx/Particles.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace engine::fx {

ParticleEmitter::ParticleEmitter(int capacity) {
  if (capacity <= 0) {
    log::Warn("particles: capacity {} refused; {} used", capacity, kDefaultCapacity);
    capacity = kDefaultCapacity;
  }
  pool_.resize(static_cast<size_t>(capacity));
}

Random& ParticleEmitter::Rng() {
  GameObject* o = gameObject();
  return o && o->scene() ? runtime().random : own_;
}

int ParticleEmitter::Burst(const BurstSpec& spec, glm::vec3 at, glm::vec3 normal) {
  const float len = glm::length(normal);
  glm::vec3 n = len > 1e-5f ? normal / len : glm::vec3(0, 1, 0);
  // Two axes across the normal, to tilt each throw away from it.
  glm::vec3 side = std::abs(n.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  // The helper axis is never near parallel to n: a cross product of parallel vectors is zero and
  // cannot be normalized.
  glm::vec3 u = glm::normalize(glm::cross(n, side)), v = glm::cross(n, u);
  const float spread = std::clamp(spec.spread, 0.f, 1.f);
  const float floorY = std::isnan(spec.restBelow) ? -std::numeric_limits<float>::infinity() : at.y - spec.restBelow;
  Random& rng = Rng();
  int made = 0;
  for (int i = 0; i < spec.count && alive_ < pool_.size(); ++i, ++made) {
    Particle& p = pool_[alive_++];
    float turn = rng.Range(0.f, 6.2831853f);
    // Spread 0.5 with a draw of 1 gives about 0.785 radians, 45 degrees off the normal.
    float tilt = spread * rng.Value01() * 1.5707963f;
    glm::vec3 dir = n * std::cos(tilt) + (u * std::cos(turn) + v * std::sin(turn)) * std::sin(tilt);
    p.position = at + n * 0.01f;
    p.velocity = dir * rng.Range(spec.speedMin, spec.speedMax);
    p.color = glm::mix(spec.colorA, spec.colorB, rng.Value01());
    p.size = rng.Range(spec.sizeMin, spec.sizeMax);
    p.grow = spec.grow;
    p.age = 0.f;
    // The lower bound keeps Fade from dividing by a life of zero.
    p.life = std::max(rng.Range(spec.lifeMin, spec.lifeMax), 0.01f);
    p.gravity = spec.gravity;
    p.drag = std::max(spec.drag, 0.f);
    p.floorY = floorY;
    p.spin = rng.Range(0.f, 6.2831853f);
    p.soft = spec.soft;
  }
  return made;
}

void ParticleEmitter::Step(float dt) {
  if (dt <= 0.f) return;
  size_t i = 0;
  while (i < alive_) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= p.life) {
      p = pool_[--alive_];  // the last live one takes the slot; look at it next
      continue;
    }
    p.velocity.y -= p.gravity * dt;
    // Drag 1 over 0.02 s keeps 0.98 of the velocity; the clamp stops a long step from reversing
    // the direction.
    p.velocity *= std::max(0.f, 1.f - p.drag * dt);
    p.position += p.velocity * dt;
    // A floor of minus infinity never passes this test, so such a particle falls until its life
    // ends.
    if (p.position.y < p.floorY) {
      p.position.y = p.floorY;
      p.velocity = glm::vec3(0.f);  // rubble lies where it fell
    }
    p.size = std::max(0.f, p.size + p.grow * dt);
    ++i;
  }
}

void ParticleEmitter::Update() { Step(time().deltaTime); }

void ParticleEmitter::OnEnable() {
  if (burstOnEnable && gameObject()) Burst(onEnable, transform()->position(), transform()->up());
}

}  // namespace engine::fx
