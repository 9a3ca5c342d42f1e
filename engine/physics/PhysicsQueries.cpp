/*
 * Answers ray, sphere and box queries from the Bullet world and turns what it finds into engine
 * colliders. A ray is checked and normalized, run through a callback that gathers hits, then
 * sorted, reduced to one hit per collider and converted; Raycast and RaycastAll differ only in
 * whether the gathering keeps just the nearest. Sphere and box queries use callbacks of their own,
 * and all of them filter through PhysicsWorld::Accepts. Unusable input logs a warning and gives an
 * empty result. No query syncs transforms itself, so an object moved since the last sync is met at
 * its old place.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// Bullet's ray test wants finite ends; nothing in a level is this far away.
constexpr float kLongestRay = 1.0e5f;

// `dir` has unit length and `to` lies `length` along it from `from`, so a hit fraction times
// `length` is a world distance.
struct Ray {
  btVector3 from, to;
  glm::vec3 dir{0.f};
  float length = 0;
};

bool MakeRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, Ray& r) {
  float len = glm::length(direction);
  // The negated comparison also refuses a NaN length. A NaN or infinity in any coordinate makes
  // the sum non-finite, so one test covers all three.
  if (!(len > 1e-8f) || !std::isfinite(len) || !std::isfinite(origin.x + origin.y + origin.z)) {
    log::Warn("ray cast with direction ({}, {}, {}) from ({}, {}, {}) refused", direction.x, direction.y, direction.z,
              origin.x, origin.y, origin.z);
    return false;
  }
  // Zero is allowed and gives a ray whose two ends coincide.
  if (std::isnan(maxDistance) || maxDistance < 0) {
    log::Warn("ray cast with length {} refused", maxDistance);
    return false;
  }
  r.dir = direction / len;
  // An infinite distance passes the check above and is cut here. Direction (0, 0, 5) with distance
  // 20 gives dir (0, 0, 1) and length 20; a hit at fraction 0.25 is then 5 units away.
  r.length = std::min(maxDistance, kLongestRay);
  r.from = ToBt(origin);
  r.to = ToBt(origin + r.dir * r.length);
  return true;
}

RaycastHit MakeHit(const btCollisionObject* o, const btVector3& point, const btVector3& normal, float fraction,
                   float length) {
  RaycastHit h;
  // The collider is used without a null check: Accepts has already turned away objects whose user
  // pointer is empty.
  h.collider = static_cast<Collider*>(o->getUserPointer());
  h.point = ToGlm(point);
  h.normal = glm::normalize(ToGlm(normal));
  h.distance = fraction * length;
  h.handle = h.collider->gameObject()->handle();
  Runtime* rt = Runtime::current();
  // Without a running Runtime the handle cannot be resolved, so the collider's own object is
  // taken.
  h.object = rt ? rt->Resolve(h.handle) : h.collider->gameObject();
  return h;
}

// Simple shapes are answered exactly in needsCollision (and then skipped by Bullet); meshes go
// on to Bullet's own test. Hits are gathered in `hits`, nearest kept when `closestOnly`.
struct RayHits {
  struct Entry {
    const btCollisionObject* object;
    btVector3 point, normal;
    btScalar fraction;
  };
  std::vector<Entry> list;
  bool closestOnly = true;
  void Add(const btCollisionObject* o, const btVector3& point, const btVector3& normal, btScalar fraction) {
    if (closestOnly) {
      // On equal fractions the hit found first stays.
      if (!list.empty() && list[0].fraction <= fraction) return;
      list.assign(1, Entry{o, point, normal, fraction});
    } else {
      list.push_back(Entry{o, point, normal, fraction});
    }
  }
};

struct RayQuery : btCollisionWorld::RayResultCallback {
  const PhysicsWorld* world;
  LayerMask mask;
  bool triggers;
  btVector3 from, to;
  RayHits* hits;
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!world->Accepts(o, mask, triggers)) return false;
    btScalar f;
    btVector3 n;
    bool handled;
    // This const method cannot lower m_closestHitFraction, so Bullet may still test a mesh behind
    // a nearer simple shape; RayHits::Add drops that farther hit when only the closest is wanted.
    if (RayShape(*o, from, to - from, f, n, handled)) hits->Add(o, from.lerp(to, f), n, f);
    // A handled shape answers false whether the ray hit or missed it, which keeps Bullet from
    // testing it a second time.
    return !handled;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // A normal given in the object's space is turned by the object's rotation, since RaycastHit
    // reports world space.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits->Add(r.m_collisionObject, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction);
    m_collisionObject = r.m_collisionObject;
    // Lowering the fraction lets Bullet pass over anything farther. When all hits are wanted it
    // must stay at its starting value, or hits behind the first would be lost.
    if (hits->closestOnly) m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
    return m_closestHitFraction;
  }
};

struct SphereOverlap : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld* world;
  const btCollisionObject* probe;
  LayerMask mask;
  bool triggers;
  std::vector<const btCollisionObject*> found;
  bool needsCollision(btBroadphaseProxy* p) const override {
    return world->Accepts(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet may report points that are close but apart: a distance of 0.01 is ignored, while 0 or
    // -0.2 counts as overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe can be on either side of the reported pair.
    const btCollisionObject* o = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
    // One object can give several contact points, so it is added only once.
    if (std::find(found.begin(), found.end(), o) == found.end()) found.push_back(o);
    return 0;
  }
};

}  // namespace

// The common filter of the queries here and of the trigger pass. It takes only colliders
// registered in this world, on a live object whose layer is in the mask.
bool PhysicsWorld::Accepts(const btCollisionObject* o, LayerMask mask, bool triggers) const {
  auto* c = static_cast<const Collider*>(o->getUserPointer());
  if (!c || c->world_ != this) return false;
  // Reads the trigger state of the last build, not isTrigger_, so a SetTrigger shows in queries
  // only after the rebuild.
  if (c->builtTrigger_ && !triggers) return false;
  const GameObject* g = c->gameObject();
  return g && !g->destroyed() && InMask(mask, g->layer);
}

std::vector<RaycastHit> PhysicsWorld::RayQueryImpl(const glm::vec3& origin, const glm::vec3& direction,
                                                   float maxDistance, LayerMask layerMask, QueryTriggers triggers,
                                                   bool closestOnly) const {
  std::vector<RaycastHit> out;
  Ray r;
  if (!MakeRay(origin, direction, maxDistance, r)) return out;
  RayHits hits;
  hits.closestOnly = closestOnly;
  RayQuery cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = hitTriggers(triggers);
  cb.from = r.from;
  cb.to = r.to;
  cb.hits = &hits;
  bullet().rayTest(r.from, r.to, cb);
  // Nearest first is what makes the loop below keep the right hit: the first entry of each
  // collider is its closest. The stable sort leaves equal fractions in the order found.
  std::stable_sort(hits.list.begin(), hits.list.end(), [](auto& x, auto& y) { return x.fraction < y.fraction; });
  for (auto& h : hits.list) {
    // A triangle mesh can report one collider more than once (both sides of a fold): keep the nearest.
    auto* c = static_cast<Collider*>(h.object->getUserPointer());
    if (std::any_of(out.begin(), out.end(), [&](auto& u) { return u.collider == c; })) continue;
    out.push_back(MakeHit(h.object, h.point, h.normal, h.fraction, r.length));
  }
  return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                LayerMask layerMask, QueryTriggers triggers) const {
  auto hits = RayQueryImpl(origin, direction, maxDistance, layerMask, triggers, true);
  if (hits.empty()) return std::nullopt;
  // With closestOnly set the list never holds more than one entry, so the first is the nearest.
  return hits[0];
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 LayerMask layerMask, QueryTriggers triggers) const {
  return RayQueryImpl(origin, direction, maxDistance, layerMask, triggers, false);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) const {
  std::vector<Collider*> out;
  if (!(radius >= 0) || !std::isfinite(radius) || !std::isfinite(center.x + center.y + center.z)) {
    log::Warn("sphere overlap with radius {} refused", radius);
    return out;
  }
  // A radius of zero is accepted and raised to 0.0001, which makes the query a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe lives on the stack and is never added to the world; contactTest runs the callback
  // before it returns, so probe and shape outlive their use.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereOverlap cb;
  cb.world = this;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = hitTriggers(triggers);
  bullet().contactTest(&probe, cb);
  // Walking the world's own list gives results in registration order instead of the order Bullet
  // met them, and lists every collider whose collision object was found.
  for (Collider* c : colliders_)
    if (c->collisionObject() && std::find(cb.found.begin(), cb.found.end(), c->collisionObject()) != cb.found.end())
      out.push_back(c);
  return out;
}

// Compares boxes only, without an exact shape test, so a collider can be returned although its
// shape does not touch the box. Results come in broadphase order.
std::vector<Collider*> PhysicsWorld::BoundsInBox(const glm::vec3& min, const glm::vec3& max, LayerMask layerMask,
                                                 QueryTriggers triggers) const {
  std::vector<Collider*> out;
  // Equal min and max on an axis pass, so a flat box or a single point is a valid question.
  if (!std::isfinite(min.x + min.y + min.z + max.x + max.y + max.z) || min.x > max.x || min.y > max.y || min.z > max.z) {
    log::Warn("bounds query with an empty or endless box refused");
    return out;
  }
  struct Gather : btBroadphaseAabbCallback {
    const PhysicsWorld* world;
    LayerMask mask;
    bool triggers;
    std::vector<Collider*>* out;
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (o && world->Accepts(o, mask, triggers)) out->push_back(static_cast<Collider*>(o->getUserPointer()));
      return true;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = hitTriggers(triggers);
  cb.out = &out;
  bullet().getBroadphase()->aabbTest(ToBt(min), ToBt(max), cb);
  return out;
}

// ---------------------------------------------------------------- on the current world

std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  LayerMask layerMask, QueryTriggers triggers) {
  // The free functions use whichever world is current at the call, and give the empty result when
  // there is none.
  PhysicsWorld* w = PhysicsWorld::current();
  UC_CHECK_OR_RETURN(w, std::nullopt, "ray cast without a physics world");
  return w->Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                   LayerMask layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  UC_CHECK_OR_RETURN(w, {}, "ray cast without a physics world");
  return w->RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, LayerMask layerMask,
                                     QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  UC_CHECK_OR_RETURN(w, {}, "sphere overlap without a physics world");
  return w->OverlapSphere(center, radius, layerMask, triggers);
}

std::vector<Collider*> BoundsInBox(const glm::vec3& min, const glm::vec3& max, LayerMask layerMask,
                                   QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  UC_CHECK_OR_RETURN(w, {}, "bounds query without a physics world");
  return w->BoundsInBox(min, max, layerMask, triggers);
}

}  // namespace engine::physics
