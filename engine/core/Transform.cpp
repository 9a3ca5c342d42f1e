#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return true;
  if (parent && parent->IsChildOf(this)) return false;
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  Touch();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
  }
  if (owner_) owner_->OnParentChanged();
  return true;
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition) * glm::toMat4(localRotation);
  return glm::scale(m, localScale);
}

uint64_t Transform::OwnStamp() const {
  // Bitwise: a NaN written once counts as one change, not as a change at every look.
  if (std::memcmp(&localPosition, &seen_.position, sizeof(glm::vec3)) != 0 ||
      std::memcmp(&localRotation, &seen_.rotation, sizeof(glm::quat)) != 0 ||
      std::memcmp(&localScale, &seen_.scale, sizeof(glm::vec3)) != 0) {
    seen_ = {localPosition, localRotation, localScale};
    stamp_ = ++lastStamp_;
  }
  return stamp_;
}

const Transform::WorldCache& Transform::World() const {
  if (pass_ != 0 && checkedPass_ == pass_) return world_;
  uint64_t own = OwnStamp();
  const WorldCache* up = parent_ ? &parent_->World() : nullptr;
  uint64_t stamp = up ? std::max(own, up->stamp) : own;
  if (world_.stamp != stamp) {
    // The same products the uncached formulas take, parent first.
    world_.matrix = up ? up->matrix * LocalMatrix() : LocalMatrix();
    world_.rotation = up ? up->rotation * localRotation : localRotation;
    world_.scale = up ? up->scale * localScale : localScale;
    world_.stamp = stamp;
  }
  checkedPass_ = pass_;
  return world_;
}

glm::mat4 Transform::WorldMatrix() const { return World().matrix; }

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->World().matrix * glm::vec4(localPosition, 1.f)) : localPosition;
}

glm::quat Transform::rotation() const { return parent_ ? parent_->World().rotation * localRotation : localRotation; }

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->World().scale * localScale : localScale; }

void Transform::SetPosition(const glm::vec3& world) {
  localPosition = parent_ ? glm::vec3(glm::inverse(parent_->World().matrix) * glm::vec4(world, 1.f)) : world;
}

void Transform::SetRotation(const glm::quat& world) {
  localRotation = parent_ ? glm::inverse(parent_->World().rotation) * world : world;
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(glm::quat(glm::radians(d))); }
glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation)); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { localRotation = glm::quat(glm::radians(d)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(WorldMatrix() * glm::vec4(p, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(p, 1.f));
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->owner_ && c->owner_->name == childName) return c;
  return nullptr;
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it != sib.end()) std::rotate(it, it + 1, sib.end());
}

void Transform::DetachAll() {
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    Touch();
  }
  for (Transform* c : children_) {
    c->parent_ = nullptr;
    c->Touch();
  }
  children_.clear();
}

}  // namespace engine
