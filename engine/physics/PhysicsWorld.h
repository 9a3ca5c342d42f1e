#pragma once
// PhysicsWorld: the frame system that owns the Bullet world. Add it to the Runtime; at every
// FramePhase::FixedStep it runs one step of Time::fixedDeltaTime:
//   1. colliders and kinematic bodies take their Transform's pose, changed shapes are rebuilt;
//   2. Bullet simulates one step; dynamic bodies write their pose back to their Transform;
//   3. trigger callbacks: OnTriggerExit for pairs that stopped overlapping, then OnTriggerEnter
//      for new ones, each batch sorted by (lower object id, higher object id, colliders), each
//      pair told to every live component of the first object, then of the second.
// A pair counts when one collider is a trigger and at least one side moves (a Rigidbody or a
// CharacterController on it or an ancestor); colliders of one object, or of an object and its
// descendants, never pair. Objects are looked up through their handles before every call, so a
// callback may disable or destroy anything: a destroyed object receives no further calls and is
// never passed as `other`. A collider that leaves the world (disabled, deactivated) while its
// object lives gives exit events at the next step, none if it is back by then; one whose object
// is destroyed gives none.
//
// Queries see the poses of the last step; SyncTransforms() makes them see Transform moves made
// since (a CharacterController's Move and Teleport are seen at once). One world at a time is
// current: the latest created. It may go before the scenes do: it then releases the components
// still in it, which stay out of physics until they are enabled again. Main thread only.
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine::physics {

class Collider;
class CharacterController;
class Rigidbody;

class PhysicsWorld final : public FrameSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* current() { return current_; }

  void OnPhase(FramePhase p, Runtime& rt) override;

  // One step of `dt` seconds with its trigger callbacks (the frame does this for you).
  void Step(float dt);
  void SyncTransforms();

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);
  // What QueryTriggers::UseGlobal means.
  bool queriesHitTriggers = true;

  // Nearest hit along the ray; `direction` need not be normalised (zero is refused). A ray
  // that starts inside a convex collider does not hit that collider.
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance = kInfinity, LayerMask layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Every collider the ray meets, nearest first.
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                     float maxDistance = kInfinity, LayerMask layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Colliders touching or inside the sphere, in registration order.
  std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, LayerMask layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Colliders whose bounds meet the box, in no set order: the broadphase alone, so a big
  // terrain mesh in the box costs one bounds test instead of a test per triangle. For finding
  // candidates that the caller then checks itself.
  std::vector<Collider*> BoundsInBox(const glm::vec3& min, const glm::vec3& max, LayerMask layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;

  size_t colliderCount() const { return colliders_.size(); }
  size_t triggerPairCount() const { return pairs_.size(); }
  uint64_t stepCount() const { return steps_; }

  // --- used by the components
  btDiscreteDynamicsWorld& bullet() const;
  void Register(Collider* c);
  void Unregister(Collider* c);
  // The collider's shape parameters were set: looked at again at the next sync.
  void QueueRebuild(Collider* c) { rebuild_.push_back(c); }
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  // Controllers are colliders too; they also list themselves here, as bodies do, because they
  // are the other things that move by themselves (see the trigger rule above).
  void Register(CharacterController* c);
  void Unregister(CharacterController* c);
  void AddObject(btCollisionObject* o, int group, int mask);
  void NoteJoinOrLeave(const btCollisionObject* o);
  void RemoveObject(btCollisionObject* o);
  // Accepts a collider for a query: alive, on a layer in the mask, trigger allowed.
  bool Accepts(const btCollisionObject* o, LayerMask mask, bool triggers) const;
  bool hitTriggers(QueryTriggers q) const {
    return q == QueryTriggers::UseGlobal ? queriesHitTriggers : q == QueryTriggers::Collide;
  }

 private:
  struct Bullet;
  struct Pair {
    ObjectHandle a, b;  // a has the lower object id
    uint64_t idA = 0, idB = 0;
  };
  using PairKey = std::pair<uint64_t, uint64_t>;  // collider serials, lower first

  std::vector<RaycastHit> RayQueryImpl(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       LayerMask layerMask, QueryTriggers triggers, bool closestOnly) const;
  // Rebuilds the colliders whose parameters changed and syncs those whose transforms moved;
  // with `gather`, also lists this step's moving colliders for UpdateTriggers, whose moving
  // objects NoteMovingObjects has just listed.
  void SyncColliders(bool gather);
  void NoteMovingObjects();
  bool MovesNow(Collider* c) const;  // on or under one of lastMoving_ (kept per collider)
  void UpdateTriggers();
  void Deliver(const std::vector<Pair>& pairs, bool enter);
  static void Tell(Runtime& rt, ObjectHandle self, ObjectHandle other, bool enter);

  static inline PhysicsWorld* current_ = nullptr;
  PhysicsWorld* previous_ = nullptr;
  std::unique_ptr<Bullet> bt_;
  std::vector<Collider*> colliders_;  // registration order
  std::vector<Rigidbody*> bodies_;
  std::vector<CharacterController*> controllers_;  // enabled ones, in the order they were enabled
  std::vector<const GameObject*> lastMoving_;      // the objects that moved by themselves last step
  uint64_t moversVersion_ = 1;                     // grows when lastMoving_ changes
  std::vector<Collider*> stepMovers_;  // gathered by SyncColliders, registration order
  std::vector<Transform*> moved_;  // SyncColliders' list, kept for its capacity
  std::vector<Collider*> rebuild_;  // colliders whose shape parameters were set since the last sync
  // What stepMovers_ was gathered from; any change makes the next gathering walk every collider.
  uint64_t contentsVersion_ = 1;  // grows as colliders and bodies join, leave or are rebuilt
  struct MoversFrom {
    uint64_t movers = 0, contents = 0, hierarchy = 0;
    bool operator==(const MoversFrom&) const = default;
  } moversFrom_;
  std::map<PairKey, Pair> pairs_;
  // Whether a still trigger and a mover whose boxes met touched, and the builds and poses that
  // answer holds for (a collider's serial first, the mover's second).
  struct PairMemo {
    uint64_t tBuild = 0, mBuild = 0;
    std::array<float, 12> tPose{}, mPose{};
    bool touching = false;
    uint64_t usedAt = 0;  // the step after which it was last asked; 0: never
  };
  std::map<PairKey, PairMemo> pairMemo_;
  uint64_t steps_ = 0;
};

// The same queries on the current world; without one they log a warning and find nothing.
std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                                  LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                                   LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, LayerMask layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<Collider*> BoundsInBox(const glm::vec3& min, const glm::vec3& max, LayerMask layerMask = kAllLayers,
                                   QueryTriggers triggers = QueryTriggers::UseGlobal);

}  // namespace engine::physics
