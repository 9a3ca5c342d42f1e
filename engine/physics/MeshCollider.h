#pragma once
// MeshCollider: a static triangle mesh (level geometry, one terrain chunk). Each collider owns
// its own bounding-volume tree, so replacing one chunk's triangles (SetMesh) rebuilds that
// chunk alone and touches nothing world-wide. Triangles are seen from both sides.
// Not allowed: driving it with a dynamic Rigidbody (a kinematic one is fine; a dynamic one is
// refused with a warning and kept kinematic).
#include "engine/physics/Collider.h"

#include <cstdint>
#include <span>
#include <vector>

class btTriangleIndexVertexArray;

namespace engine::physics {

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  // Copies the triangles (three indices each, local space). Bad data (a count that is not a
  // multiple of three, an index out of range, no triangles) logs a warning, clears the mesh
  // and returns false; a collider without triangles takes no part in physics. A change made
  // while in a world is rebuilt at once.
  bool SetMesh(std::span<const glm::vec3> positions, std::span<const uint32_t> indices);
  void Clear();
  size_t triangleCount() const { return indices_.size() / 3; }
  // The triangles as SetMesh took them (local space, before scale), for those that bake from them.
  const std::vector<glm::vec3>& positions() const { return positions_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

 protected:
  ShapeKey Key() const override { return {static_cast<float>(version_), 0, 0, 0, 0, 0}; }
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;

 private:
  std::vector<glm::vec3> positions_;
  std::vector<uint32_t> indices_;
  std::vector<float> scaled_;  // what the Bullet mesh points at
  std::unique_ptr<btTriangleIndexVertexArray> mesh_;
  uint32_t version_ = 0;
};

}  // namespace engine::physics
