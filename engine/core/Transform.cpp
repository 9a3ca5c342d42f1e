/*
 * Places objects in a tree: local position, rotation and scale are stored, world values are worked
 * out on demand and cached. Each change of pose or parent goes through Touch, which takes a number
 * from one shared counter and lists the transform once. World climbs to the root and recomputes
 * where the highest number on the chain differs from the cached one, while TakeMoved walks down
 * from the listed ones and empties that list. The counter, the list and the pass number are
 * static, so all transforms share them.
 */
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
  // The world pose has to be read before the link changes, since both getters go through parent_.
  // Scale is not restored below, so the world scale may change even with worldPositionStays.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  // Ancestors count the watchers of the whole subtree, and TellAncestors climbs parent_, so it
  // runs once on the old chain and once on the new. With 1 watcher here and 2 below, each old
  // ancestor loses 3 and each new one gains 3.
  const int watched = watchers_ + watchedBelow_;
  TellAncestors(-watched);
  parent_ = parent;
  TellAncestors(watched);
  ++hierarchyVersion_;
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
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::toMat4(localRotation_);
  return glm::scale(m, localScale_);
}

Transform::~Transform() {
  if (touchedAt_ < 0) return;
  // The last one takes the free place: a scene going away does not shift the list per object.
  Transform* last = touched_.back();
  // With A, B, C listed and A destroyed, C moves to place 0 and must learn it; if this is the last
  // one itself, it is written onto itself and popped.
  touched_[static_cast<size_t>(touchedAt_)] = last;
  last->touchedAt_ = touchedAt_;
  touched_.pop_back();
}

void Transform::Touch() {
  stamp_ = ++lastStamp_;
  if (touchedAt_ < 0) {
    touchedAt_ = static_cast<int64_t>(touched_.size());
    touched_.push_back(this);
  }
}

namespace {
// Bitwise: a NaN written again is no change, where == would call it one at every write.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& p) {
  if (Same(p, localPosition_)) return;
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  if (Same(q, localRotation_)) return;
  localRotation_ = q;
  Touch();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  if (Same(s, localScale_)) return;
  localScale_ = s;
  Touch();
}

void Transform::TakeMoved(std::vector<Transform*>& out) {
  out.clear();
  // A fresh mark per call: a transform below two touched ones is listed once, and the walk
  // stops at a subtree already listed in this call.
  uint64_t mark = ++lastMoveMark_;
  for (Transform* t : touched_) {
    // Reset so that a later Touch lists it again and the destructor does not look for it in the
    // emptied list.
    t->touchedAt_ = -1;
    t->Collect(out, mark);
  }
  touched_.clear();
}

void Transform::Collect(std::vector<Transform*>& out, uint64_t mark) {
  if (moveMark_ == mark) return;
  moveMark_ = mark;
  if (watchers_ > 0) out.push_back(this);
  if (watchedBelow_ == 0) return;  // a skeleton's bones, a HUD: nothing below is followed
  for (Transform* c : children_) c->Collect(out, mark);
}

void Transform::ChangeWatchers(int by) {
  watchers_ += by;
  TellAncestors(by);
}

void Transform::TellAncestors(int by) const {
  for (Transform* t = parent_; t; t = t->parent_) t->watchedBelow_ += by;
}

const Transform::WorldCache& Transform::World() const {
  if (pass_ != 0 && checkedPass_ == pass_) return world_;
  uint64_t own = stamp_;
  const WorldCache* up = parent_ ? &parent_->World() : nullptr;
  // A new number is higher than all earlier ones, so the maximum shows a change anywhere on the
  // chain: own 5, parent 9, cached 5 gives 9 and a recompute; the next look finds 9 and skips it.
  uint64_t stamp = up ? std::max(own, up->stamp) : own;
  if (world_.stamp != stamp) {
    // The same products the uncached formulas take, parent first.
    world_.matrix = up ? up->matrix * LocalMatrix() : LocalMatrix();
    world_.rotation = up ? up->rotation * localRotation_ : localRotation_;
    world_.scale = up ? up->scale * localScale_ : localScale_;
    world_.stamp = stamp;
  }
  checkedPass_ = pass_;
  return world_;
}

glm::mat4 Transform::WorldMatrix() const { return World().matrix; }

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->World().matrix * glm::vec4(localPosition_, 1.f)) : localPosition_;
}

glm::quat Transform::rotation() const { return parent_ ? parent_->World().rotation * localRotation_ : localRotation_; }

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->World().scale * localScale_ : localScale_; }

void Transform::SetPosition(const glm::vec3& world) {
  // Undoes the parent's matrix, which must be invertible (no zero scale above): under a parent at
  // x 10 with scale 2, world x 14 becomes local x 2.
  SetLocalPosition(parent_ ? glm::vec3(glm::inverse(parent_->World().matrix) * glm::vec4(world, 1.f)) : world);
}

void Transform::SetRotation(const glm::quat& world) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->World().rotation) * world : world);
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(glm::quat(glm::radians(d))); }
glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(glm::quat(glm::radians(d))); }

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
    // Must run while parent_ is still set, and before the loop below lowers watchedBelow_.
    TellAncestors(-(watchers_ + watchedBelow_));
    parent_ = nullptr;
    Touch();
  }
  for (Transform* c : children_) {
    watchedBelow_ -= c->watchers_ + c->watchedBelow_;
    c->parent_ = nullptr;
    c->Touch();
  }
  ++hierarchyVersion_;
  children_.clear();
}

}  // namespace engine
