#pragma once
// A box of `size` (full extents, local space) around the collider's center.
#include "engine/physics/Collider.h"

namespace engine::physics {

class BoxCollider : public Collider {
 public:
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& s) { ShapeChanged(size_, s); }

 protected:
  ShapeKey Key() const override { return {size_.x, size_.y, size_.z, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;

 private:
  glm::vec3 size_{1.f};
};

}  // namespace engine::physics
