#pragma once
// Position, rotation and scale of a GameObject, relative to its parent. Every GameObject owns
// exactly one Transform (embedded, never allocated apart); parent and children are non-owning
// links kept consistent by SetParent. A move of a parent moves its children without any
// bookkeeping by the caller.
//
// The local fields are plain public fields, so a write is noticed when the transform is next
// asked: each transform keeps the local values it last saw and takes a fresh stamp from one
// global counter when they differ or its parent link changed. Its world values are cached with
// the highest stamp along its chain of parents; any change above or at it makes that stamp
// grow, so `changeStamp()` tells a reader (the physics world) whether anything that places this
// transform has moved since it last looked. The cached values are computed exactly as the
// uncached ones would be, so reading them never changes a result.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }

  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  // A parent that is this transform or one of its descendants is refused.
  bool SetParent(Transform* parent, bool worldPositionStays = true);

  glm::vec3 localPosition{0.f};
  glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale{1.f};

  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const;               // degrees, world
  void SetEulerAngles(const glm::vec3& degrees);  // world
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // Engine convention: +Z forward, +Y up, +X right.
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  // Grows whenever the world pose may have changed: this transform's local values, any
  // ancestor's, or the chain of parents itself. Equal stamps mean an unchanged world pose.
  uint64_t changeStamp() const { return World().stamp; }

  // While one lives, no transform's local fields may be written: each transform then compares
  // its local fields once, however many children and colliders ask for its world values, so a
  // pass over every collider costs one look per transform instead of one per chain link.
  class StillPass {
   public:
    StillPass() : outer_(pass_) { pass_ = ++lastPass_; }
    ~StillPass() { pass_ = outer_; }
    StillPass(const StillPass&) = delete;
    StillPass& operator=(const StillPass&) = delete;

   private:
    uint64_t outer_;
  };

  bool IsChildOf(const Transform* other) const;  // true for itself too
  Transform* Find(std::string_view childName) const;  // direct children only
  // Last among its siblings: drawn over them by the UI, which draws children in order.
  void SetAsLastSibling();

 private:
  friend class GameObject;
  friend class Runtime;
  void DetachAll();

  struct WorldCache {
    uint64_t stamp = 0;
    glm::mat4 matrix{1.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
  };
  const WorldCache& World() const;
  uint64_t OwnStamp() const;
  void Touch() { stamp_ = ++lastStamp_; }

  static inline uint64_t lastStamp_ = 0;
  static inline uint64_t pass_ = 0;  // the StillPass in force; 0: none
  static inline uint64_t lastPass_ = 0;
  mutable uint64_t checkedPass_ = 0;  // the pass in which world_ was last brought up to date
  struct Seen {  // the local fields as last looked at
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
  };
  mutable Seen seen_;
  mutable uint64_t stamp_ = ++lastStamp_;
  // Next to the fields a look at an unchanged transform reads, before the world cache it skips:
  // a pass over hundreds of colliders waits on each cache line it touches.
  Transform* parent_ = nullptr;
  mutable WorldCache world_;

  GameObject* owner_;
  std::vector<Transform*> children_;
};

}  // namespace engine
