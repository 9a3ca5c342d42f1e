#pragma once
// CharacterController: an upright capsule moved by Move() with collide-and-slide against the
// solid static and kinematic colliders (dynamic bodies and triggers do not block it). It is a
// Collider (always solid: its isTrigger is ignored), so ray casts and trigger volumes see it,
// and dynamic bodies bounce off it.
//
// One Move (motion in world space, metres): push out of any overlap (when grounded never down:
// standing up under a low ceiling leaves it in the ceiling rather than in the floor); rise by
// the motion's upward part; lift by `stepOffset` when grounded and walking; slide sideways (up
// to four sweeps; surfaces steeper than `slopeLimit` act as vertical walls); come down by the
// lift plus the downward part and settle `skinWidth` above what is below. A step that lands on
// ground too steep, or higher than `stepOffset`, is taken back. Every sweep covers the whole
// path, so a wall of any thickness stops it. Grounded: the last Move ended on walkable ground.
//
// While disabled (or its object inactive) the capsule leaves the world, Move does nothing,
// returns kCollidedNone and logs one warning per controller, and isGrounded is false; Teleport
// works in every state. The capsule stays upright whatever the object's rotation (its centre
// turns with the object) and follows the Transform when something else moves it.
#include "engine/physics/Collider.h"
#include "engine/physics/MoveMemo.h"

namespace engine::physics {

class CharacterController : public Collider {
 public:
  float height() const { return height_; }  // full length, caps included
  float radius() const { return radius_; }
  void SetHeight(float h) { ShapeChanged(height_, h); }
  void SetRadius(float r) { ShapeChanged(radius_, r); }
  float stepOffset = 0.3f;   // highest step it climbs, metres
  float slopeLimit = 45.f;   // steepest walkable slope, degrees
  float skinWidth = 0.01f;   // gap kept to every surface, metres
  LayerMask collisionMask = kAllLayers;

  unsigned Move(const glm::vec3& motion);
  bool isGrounded() const { return grounded_; }
  unsigned collisionFlags() const { return flags_; }
  // Displacement of the last Move over the frame time it ran in.
  glm::vec3 velocity() const { return velocity_; }
  // Puts the object (its feet, i.e. the transform position) there now, in any state.
  void Teleport(const glm::vec3& position);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  ShapeKey Key() const override { return {height_, radius_, 0, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
  bool upright() const override { return true; }
  bool kinematicObject() const override { return true; }

 private:
  struct Hit;
  bool Sweep(const glm::vec3& from, const glm::vec3& delta, Hit& hit) const;
  glm::vec3 Slide(glm::vec3 pos, glm::vec3 motion, bool steepAsWalls, unsigned flag);
  glm::vec3 Depenetrate(glm::vec3 pos, bool keepFeet);
  bool WalkableBelow(const glm::vec3& contact, const glm::vec3& capsuleCenter, float minDot, float& groundY) const;
  void Place(const glm::vec3& capsuleCenter);
  glm::vec3 CapsuleCenter() const;

  float height_ = 2.f;
  float radius_ = 0.5f;
  bool grounded_ = false;
  unsigned flags_ = kCollidedNone;
  glm::vec3 velocity_{0.f};
  bool warnedDisabled_ = false;
  mutable MoveMemo memo_;  // the queries of a Move tell it where they looked
};

}  // namespace engine::physics
