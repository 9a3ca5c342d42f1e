#pragma once
// A sphere of `radius` around the collider's center; a non-uniform scale takes its largest axis.
#include "engine/physics/Collider.h"

namespace engine::physics {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

 protected:
  ShapeKey Key() const override { return {radius, 0, 0, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
};

}  // namespace engine::physics
