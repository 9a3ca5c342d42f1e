#pragma once
// Collider: the base of every shape that takes part in physics. It owns its Bullet shape and,
// unless a Rigidbody on the same object drives it, its own collision object. It joins
// PhysicsWorld::current() when it is enabled and leaves when it is disabled or destroyed; a
// collider enabled while no world exists logs a warning and stays out of physics.
//
// Placement follows the object's Transform: `center` is in the object's local space, the
// shape takes the transform's lossy scale, and the world picks up moves at every step (and
// on SyncTransforms) — only of colliders on or under a transform that changed since
// (Transform::TakeMoved), so a still level costs nothing per step. SetCenter, SetTrigger or a
// shape's size setter rebuilds the shape at the next step. Layer and tag are read from the
// GameObject when a query or callback needs them, so a change takes effect at once.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <memory>

class btCollisionObject;
class btCollisionShape;

namespace engine::physics {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  const glm::vec3& center() const { return center_; }
  void SetTrigger(bool t) { ShapeChanged(isTrigger_, t); }
  void SetCenter(const glm::vec3& c) { ShapeChanged(center_, c); }

  // World-space box around the shape as it was last placed; invalid outside a world.
  Bounds bounds() const;
  Rigidbody* attachedRigidbody() const { return body_; }
  // Grows at each rebuild of the shape or collision object, from one counter for all colliders.
  uint64_t buildSerial() const { return buildSerial_; }
  // In a world with a usable shape (a mesh collider without triangles is not).
  bool inWorld() const { return shape_ != nullptr && world_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The parameters the shape is built from; a change rebuilds the shape.
  using ShapeKey = std::array<float, 6>;
  virtual ShapeKey Key() const = 0;
  // Builds the shape at the given (absolute) scale; null when the parameters are unusable.
  virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) = 0;
  // The character controller's capsule stays upright whatever the object's rotation.
  virtual bool upright() const { return false; }
  virtual bool kinematicObject() const { return false; }

  // A parameter of the shape takes a new value: the world rebuilds the shape at its next sync.
  template <class T>
  void ShapeChanged(T& field, const T& value) {
    field = value;
    QueueRebuild();
  }
  // Rebuilds shape and collision object now and puts them into the world.
  void Build();
  // The shape's placement in the world as the transform says now.
  void WorldPose(glm::vec3& position, glm::quat& rotation) const;
  btCollisionObject* collisionObject() const;
  btCollisionShape* shape() const { return shape_.get(); }
  PhysicsWorld* world() const { return world_; }
  // Moves the own collision object to the transform's pose if it changed.
  void SyncPose(bool force = false);

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  friend class CharacterController;

  void RemoveFromWorld();
  void QueueRebuild();
  // Puts the object kept since the last disable back into the world; false when it must be built.
  bool Rejoin();
  // Puts the own object, built or kept, into the world at the transform's pose.
  void Join();
  void Sync();  // called by the world before a step and before queries
  bool ShapeOutOfDate() const;
  bool ParametersChanged() const;

  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;
  bool isTrigger_ = false;
  glm::vec3 center_{0.f};
  bool rebuildQueued_ = false;  // on the world's list of colliders to look at again
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;
  bool objectInWorld_ = false;
  ShapeKey builtKey_{};
  glm::vec3 builtScale_{1.f};
  glm::vec3 builtCenter_{0.f};
  bool builtTrigger_ = false;
  int builtGroup_ = 0, builtMask_ = 0;
  glm::vec3 lastPosition_{0.f};
  glm::quat lastRotation_{1.f, 0.f, 0.f, 0.f};
  // A trigger's world box as of its last placement: only Build and SyncPose place its own
  // object, so the trigger pass of every step reads it here instead of asking the shape again.
  void KeepTriggerBox();
  glm::vec3 triggerMin_{0.f}, triggerMax_{0.f};
  uint64_t syncedStamp_ = 0;  // the transform's change stamp at the last Sync; 0: never
  // The world's last answer to "does it move by itself?" and what it depended on.
  uint64_t movesVersion_ = 0;
  uint64_t movesStamp_ = 0;
  bool moves_ = false;
  uint64_t buildSerial_ = 0;
  uint64_t serial_;  // creation order; the key of its trigger pairs, kept across disable and enable
};

}  // namespace engine::physics
