#pragma once
// A capsule along the object's local Y axis: `height` is the full length, caps included; a
// height below twice the radius makes a sphere.
#include "engine/physics/Collider.h"

namespace engine::physics {

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetRadius(float r) { ShapeChanged(radius_, r); }
  void SetHeight(float h) { ShapeChanged(height_, h); }

 protected:
  ShapeKey Key() const override { return {radius_, height_, 0, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
};

}  // namespace engine::physics
