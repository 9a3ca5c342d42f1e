#pragma once
// Position, rotation and scale of a GameObject, relative to its parent. Every GameObject owns
// exactly one Transform (embedded, never allocated apart); parent and children are non-owning
// links kept consistent by SetParent. A move of a parent moves its children without any
// bookkeeping by the caller.
//
// The local values are written through their setters only, so each write is known where it
// happens: a value that differs takes a fresh stamp from one global counter, as does a change
// of the parent link, and puts the transform on the list of touched ones (`TakeMoved`). Its
// world values are cached with the highest stamp along its chain of parents; any change above
// or at it makes that stamp grow, so `changeStamp()` tells a reader (the physics world) whether
// anything that places this transform has moved since it last looked. The cached values are
// computed exactly as the uncached ones would be, so reading them never changes a result.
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

  ~Transform();

  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  // Writing the value already there changes nothing (compared bitwise: a NaN written again is
  // no change either).
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);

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

  // Every transform whose world pose may have changed since the last call, each once: those
  // whose local values or parent link changed, and everything below them. Still transforms
  // cost nothing here, so a reader that must follow every move (the physics world) looks at
  // the few that moved instead of at every one it holds. One reader only: a call empties the
  // list for everyone.
  static void TakeMoved(std::vector<Transform*>& out);
  // Only watched transforms are listed by TakeMoved (the walk below a touched one still goes
  // through the others): a reader watches the ones it follows, once per thing it keeps there.
  void Watch() { ChangeWatchers(1); }
  void Unwatch() { ChangeWatchers(-1); }
  // Grows whenever any transform's parent link changes.
  static uint64_t hierarchyVersion() { return hierarchyVersion_; }

  // While one lives, no transform's local values may be written: each transform then brings
  // its world values up to date once, however many children and colliders ask for them, so a
  // pass over many colliders costs one look per transform instead of one per chain link.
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
  void Touch();
  void Collect(std::vector<Transform*>& out, uint64_t mark);
  void ChangeWatchers(int by);
  // Adds `by` to the count of watchers below every transform above this one.
  void TellAncestors(int by) const;

  static inline uint64_t lastStamp_ = 0;
  static inline std::vector<Transform*> touched_;  // since the last TakeMoved, each once
  static inline uint64_t lastMoveMark_ = 0;
  static inline uint64_t hierarchyVersion_ = 0;
  static inline uint64_t pass_ = 0;  // the StillPass in force; 0: none
  static inline uint64_t lastPass_ = 0;
  mutable uint64_t checkedPass_ = 0;  // the pass in which world_ was last brought up to date
  glm::vec3 localPosition_{0.f};
  glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale_{1.f};
  uint64_t stamp_ = ++lastStamp_;
  uint64_t moveMark_ = 0;  // the TakeMoved that last walked it
  int watchers_ = 0;
  int watchedBelow_ = 0;  // watchers of everything below it: a walk skips a subtree without any
  int64_t touchedAt_ = -1;  // its place in touched_; -1: not there
  // Next to the fields a look at an unchanged transform reads, before the world cache it skips:
  // a pass over hundreds of colliders waits on each cache line it touches.
  Transform* parent_ = nullptr;
  mutable WorldCache world_;

  GameObject* owner_;
  std::vector<Transform*> children_;
};

}  // namespace engine
