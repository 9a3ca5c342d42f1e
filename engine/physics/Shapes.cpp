// The simple shapes. Scale is baked into the Bullet shape, so a scaled sphere stays a sphere.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {
bool Usable(float v) { return std::isfinite(v) && v >= 0; }
constexpr float kThinnest = 1e-4f;  // Bullet misbehaves on shapes of zero extent
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale) {
  glm::vec3 half = size_ * scale * 0.5f;
  if (!Usable(half.x) || !Usable(half.y) || !Usable(half.z)) {
    log::Warn("box collider on '{}' has an unusable size ({}, {}, {}); it takes no part in physics", gameObject()->name,
              size_.x, size_.y, size_.z);
    return nullptr;
  }
  half = glm::max(half, glm::vec3(kThinnest));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // The margin lives inside the box; keep it below the thinnest side so thin walls stay solid.
  shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale) {
  float r = radius_ * std::max({scale.x, scale.y, scale.z});
  if (!Usable(r)) {
    log::Warn("sphere collider on '{}' has an unusable radius {}; it takes no part in physics", gameObject()->name, radius_);
    return nullptr;
  }
  return std::make_unique<btSphereShape>(std::max(r, kThinnest));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) {
  float r = radius_ * std::max(scale.x, scale.z);
  float h = height_ * scale.y;
  if (!Usable(r) || !Usable(h)) {
    log::Warn("capsule collider on '{}' has an unusable radius {} or height {}; it takes no part in physics",
              gameObject()->name, radius_, height_);
    return nullptr;
  }
  r = std::max(r, kThinnest);
  return std::make_unique<btCapsuleShape>(r, std::max(0.f, h - 2 * r));
}

}  // namespace engine::physics
