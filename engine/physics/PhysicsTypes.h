#pragma once
// The small value types of the physics layer: layer masks, query options, hit records, the
// character controller's collision flags and the force modes of rigid bodies.
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>

namespace engine::physics {

class Collider;

// One bit per object layer (GameObject::layer, 0..31).
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = ~LayerMask{0};
// The bit of a layer; a layer outside 0..31 has no bit, so only kAllLayers reaches it.
constexpr LayerMask LayerBit(int layer) {
  return (layer >= 0 && layer < 32) ? (LayerMask{1} << layer) : LayerMask{0};
}
constexpr bool InMask(LayerMask mask, int layer) {
  return mask == kAllLayers || (mask & LayerBit(layer)) != 0;
}

// Whether a query sees trigger volumes; UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};  // faces the ray's origin
  float distance = 0;
  GameObject* object = nullptr;  // resolved through `handle` when the query ran
  ObjectHandle handle;
  Collider* collider = nullptr;
};

// World-space axis-aligned box; `valid` is false for a collider outside any world.
struct Bounds {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  bool valid = false;
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

// What a CharacterController::Move touched.
enum CollisionFlags : unsigned {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4,
};

enum class ForceMode {
  Force,           // mass * distance / time^2, spread over the next step
  Acceleration,    // distance / time^2, mass ignored
  Impulse,         // mass * distance / time, at once
  VelocityChange,  // distance / time, at once, mass ignored
};

}  // namespace engine::physics
