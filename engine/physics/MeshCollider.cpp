#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"

#include <glm/common.hpp>

#include <cmath>

namespace engine::physics {

MeshCollider::MeshCollider() = default;
// The shape points into mesh_: let the base drop it first.
MeshCollider::~MeshCollider() {
  if (world()) OnDisable();
}

bool MeshCollider::SetMesh(std::span<const glm::vec3> positions, std::span<const uint32_t> indices) {
  const char* problem = nullptr;
  if (indices.empty() || indices.size() % 3 != 0)
    problem = "the index count is not a positive multiple of three";
  for (uint32_t i : indices)
    if (!problem && i >= positions.size()) problem = "an index is out of range";
  for (const glm::vec3& p : positions)
    if (!problem && !std::isfinite(p.x + p.y + p.z)) problem = "a position is not finite";
  if (problem) {
    log::Warn("mesh collider on '{}' refused its mesh ({} positions, {} indices): {}",
              gameObject() ? gameObject()->name : "?", positions.size(), indices.size(), problem);
    Clear();
    return false;
  }
  positions_.assign(positions.begin(), positions.end());
  indices_.assign(indices.begin(), indices.end());
  ++version_;
  if (world()) Build();
  return true;
}

void MeshCollider::Clear() {
  positions_.clear();
  indices_.clear();
  ++version_;
  if (world()) Build();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const glm::vec3& scale) {
  mesh_.reset();
  if (indices_.empty()) return nullptr;
  scaled_.resize(positions_.size() * 3);
  for (size_t i = 0; i < positions_.size(); ++i) {
    glm::vec3 p = positions_[i] * scale;
    scaled_[3 * i] = p.x;
    scaled_[3 * i + 1] = p.y;
    scaled_[3 * i + 2] = p.z;
  }
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(indices_.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
  part.m_triangleIndexStride = 3 * sizeof(uint32_t);
  part.m_numVertices = static_cast<int>(positions_.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(scaled_.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  mesh_ = std::make_unique<btTriangleIndexVertexArray>();
  mesh_->addIndexedMesh(part, PHY_INTEGER);
  // The bounds of the triangles' corners, in one pass: left to itself, the shape finds them
  // with six passes over every triangle.
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  for (uint32_t i : indices_) {
    const glm::vec3 p(scaled_[3 * i], scaled_[3 * i + 1], scaled_[3 * i + 2]);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  mesh_->setPremadeAabb(btVector3(lo.x, lo.y, lo.z), btVector3(hi.x, hi.y, hi.z));
  // A tree of plain bounds builds in three quarters of the time of a quantized one (terrain
  // chunks rebuild theirs on every strike), for 64 bytes a node instead of 16.
  return std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), false);
}

}  // namespace engine::physics
