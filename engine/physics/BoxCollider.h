#pragma once
// A box of `size` (full extents, local space) around the collider's center.
#include "engine/physics/Collider.h"

namespace engine::physics {

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.f};

 protected:
  ShapeKey Key() const override { return {size.x, size.y, size.z, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
};

}  // namespace engine::physics
