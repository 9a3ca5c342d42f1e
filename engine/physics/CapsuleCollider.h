#pragma once
// A capsule along the object's local Y axis: `height` is the full length, caps included; a
// height below twice the radius makes a sphere.
#include "engine/physics/Collider.h"

namespace engine::physics {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;

 protected:
  ShapeKey Key() const override { return {radius, height, 0, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
};

}  // namespace engine::physics
