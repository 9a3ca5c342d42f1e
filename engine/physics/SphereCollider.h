#pragma once
// A sphere of `radius` around the collider's center; a non-uniform scale takes its largest axis.
#include "engine/physics/Collider.h"

namespace engine::physics {

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r) { ShapeChanged(radius_, r); }

 protected:
  ShapeKey Key() const override { return {radius_, 0, 0, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine::physics
