#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleSweep.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

struct CharacterController::Hit {
  float distance = 0;
  glm::vec3 normal{0, 1, 0};  // away from the surface, towards the capsule
  glm::vec3 point{0.f};
};

namespace {

constexpr glm::vec3 kUp{0, 1, 0};

bool Blocks(const PhysicsWorld& world, const btCollisionObject* o, const btCollisionObject* self,
            const GameObject* owner, LayerMask mask) {
  if (o == self || !world.Accepts(o, mask, false)) return false;
  if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) return false;
  auto* c = static_cast<const Collider*>(o->getUserPointer());
  return !c->gameObject()->transform().IsChildOf(&owner->transform());
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  const GameObject* owner = nullptr;
  LayerMask mask = kAllLayers;
  btVector3 dir;
  SweepCallback(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b), dir((b - a).normalized()) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return Blocks(*world, static_cast<const btCollisionObject*>(p->m_clientObject), self, owner, mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A surface we move along or away from does not stop us (we may rest on it).
    if (n.dot(dir) > -1e-4f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  const GameObject* owner = nullptr;
  LayerMask mask = kAllLayers;
  bool keepFeet = false;
  float deepest = 0;
  btVector3 push{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* p) const override {
    return Blocks(*world, static_cast<const btCollisionObject*>(p->m_clientObject), self, owner, mask);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    // The normal points from the second object to the first.
    btVector3 out = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    // Standing on the ground, a push down (out of a low ceiling) would only sink into the floor.
    if (keepFeet && out.y() < -0.5f) return 0;
    if (d < deepest) {
      deepest = d;
      push = out;
    }
    return 0;
  }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::unique_ptr<btCollisionShape> CharacterController::MakeShape(const glm::vec3& scale) {
  float r = radius_ * std::max(scale.x, scale.z);
  float h = height_ * scale.y;
  if (!(r > 0) || !(h > 0) || !std::isfinite(r + h)) {
    log::Warn("character controller on '{}' has an unusable radius {} or height {}; it takes no part in physics",
              gameObject()->name, radius_, height_);
    return nullptr;
  }
  return std::make_unique<btCapsuleShape>(r, std::max(0.f, h - 2 * r));
}

void CharacterController::OnEnable() {
  Collider::OnEnable();
  if (world()) world()->Register(this);
}

void CharacterController::OnDisable() {
  grounded_ = false;
  if (world()) world()->Unregister(this);
  Collider::OnDisable();
}

glm::vec3 CharacterController::CapsuleCenter() const {
  glm::vec3 p;
  glm::quat q;
  WorldPose(p, q);
  return p;
}

void CharacterController::Place(const glm::vec3& capsuleCenter) {
  const Transform& t = *transform();
  glm::vec3 feet = capsuleCenter - t.rotation() * (center_ * builtScale_);
  transform()->SetPosition(feet);
  SyncPose(true);
}

bool CharacterController::Sweep(const glm::vec3& from, const glm::vec3& delta, Hit& hit) const {
  float len = glm::length(delta);
  if (len < 1e-7f) return false;
  btTransform a(btQuaternion::getIdentity(), ToBt(from));
  btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
  btVector3 lo, hi;
  shape()->getAabb(a, lo, hi);
  memo_.Reach(lo, hi);
  shape()->getAabb(b, lo, hi);
  memo_.Reach(lo, hi);
  SweepCallback cb(a.getOrigin(), b.getOrigin());
  cb.world = world();
  cb.self = collisionObject();
  cb.owner = gameObject();
  cb.mask = collisionMask;
  SweepConvex(world()->bullet(), static_cast<const btConvexShape*>(shape()), a, b, cb);
  if (!cb.hasHit()) return false;
  hit.distance = cb.m_closestHitFraction * len;
  glm::vec3 n = ToGlm(cb.m_hitNormalWorld);
  float nl = glm::length(n);
  hit.normal = nl > 1e-6f ? n / nl : -delta / len;
  hit.point = ToGlm(cb.m_hitPointWorld);
  return true;
}

bool CharacterController::WalkableBelow(const glm::vec3& contact, const glm::vec3& capsuleCenter, float minDot,
                                        float& groundY) const {
  // The round bottom meets the edge of a step with a slanted normal; what counts is the
  // surface just past that edge, found by a short ray straight down.
  glm::vec3 inward(contact.x - capsuleCenter.x, 0, contact.z - capsuleCenter.z);
  float l = glm::length(inward);
  if (l < 1e-5f) return false;
  glm::vec3 from = contact + inward / l * 0.02f + glm::vec3(0, 0.05f, 0);
  btVector3 a = ToBt(from), b = ToBt(from - glm::vec3(0, 0.1f, 0));
  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld* world;
    const btCollisionObject* self;
    const GameObject* owner;
    LayerMask mask;
    Ray(const btVector3& x, const btVector3& y) : ClosestRayResultCallback(x, y) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return Blocks(*world, static_cast<const btCollisionObject*>(p->m_clientObject), self, owner, mask);
    }
  } ray(a, b);
  ray.world = world();
  ray.self = collisionObject();
  ray.owner = gameObject();
  ray.mask = collisionMask;
  btVector3 lo = a, hi = a;
  lo.setMin(b);
  hi.setMax(b);
  memo_.Reach(lo, hi);
  world()->bullet().rayTest(a, b, ray);
  if (!ray.hasHit() || ray.m_hitNormalWorld.normalized().y() < minDot) return false;
  groundY = ray.m_hitPointWorld.y();
  return true;
}

glm::vec3 CharacterController::Depenetrate(glm::vec3 pos, bool keepFeet) {
  btCollisionObject* self = collisionObject();
  for (int iter = 0; iter < 4; ++iter) {
    self->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
    btVector3 lo, hi;
    self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
    memo_.Reach(lo, hi);
    PenetrationCallback cb;
    cb.world = world();
    cb.self = self;
    cb.owner = gameObject();
    cb.mask = collisionMask;
    cb.keepFeet = keepFeet;
    cb.deepest = -1e-3f;  // contact noise below a millimetre is not an overlap
    world()->bullet().contactTest(self, cb);
    if (cb.push.length2() < 1e-12f) break;
    pos += ToGlm(cb.push.normalized()) * (-cb.deepest + skinWidth);
  }
  return pos;
}

glm::vec3 CharacterController::Slide(glm::vec3 pos, glm::vec3 motion, bool steepAsWalls, unsigned flag) {
  const float minDot = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
  const glm::vec3 original = motion;
  glm::vec3 planes[4];
  int planeCount = 0;
  for (int iter = 0; iter < 4; ++iter) {
    float len = glm::length(motion);
    if (len < 1e-6f) break;
    glm::vec3 dir = motion / len;
    Hit h;
    if (!Sweep(pos, motion, h)) {
      pos += motion;
      break;
    }
    float travel = std::max(0.f, h.distance - skinWidth / std::max(-glm::dot(dir, h.normal), 0.2f));
    pos += dir * travel;
    flags_ |= h.normal.y < -0.7f ? kCollidedAbove : flag;
    glm::vec3 n = h.normal;
    if (steepAsWalls && n.y < minDot) {
      // Too steep to walk: push back horizontally only, as a wall would.
      glm::vec3 flat(n.x, 0, n.z);
      if (glm::length(flat) > 1e-4f) n = glm::normalize(flat);
    }
    motion = dir * (len - travel);
    planes[planeCount++] = n;
    motion -= n * std::min(0.f, glm::dot(motion, n));
    // Pinched between two surfaces: only the crease between them is free.
    for (int i = 0; i < planeCount - 1; ++i) {
      if (glm::dot(motion, planes[i]) >= -1e-6f) continue;
      glm::vec3 crease = glm::cross(planes[planeCount - 1], planes[i]);
      float cl = glm::length(crease);
      motion = cl > 1e-6f ? crease / cl * glm::dot(crease / cl, motion) : glm::vec3(0.f);
      break;
    }
    for (int i = 0; i < planeCount; ++i)
      if (glm::dot(motion, planes[i]) < -1e-5f) motion = glm::vec3(0.f);
    // Never slide back against the asked direction: that is what makes corners jitter.
    if (glm::dot(motion, original) <= 0) break;
  }
  return pos;
}

unsigned CharacterController::Move(const glm::vec3& motion) {
  if (!isActiveAndEnabled() || !world() || !collisionObject()) {
    if (!warnedDisabled_) {
      log::Warn("Move on the disabled character controller of '{}' does nothing", gameObject()->name);
      warnedDisabled_ = true;
    }
    return kCollidedNone;
  }
  if (!Finite(motion)) {
    log::Warn("character controller on '{}': motion ({}, {}, {}) refused", gameObject()->name, motion.x, motion.y,
              motion.z);
    return kCollidedNone;
  }
  if (ShapeOutOfDate()) Build();  // a crouch changed the capsule
  if (!collisionObject()) return kCollidedNone;

  const float minDot = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
  const glm::vec3 start = CapsuleCenter();
  const bool wasGrounded = grounded_;
  float dt = runtime().time.deltaTime;

  MoveMemo::Ask ask{start, motion, wasGrounded,
                    {height_, radius_, center_.x, center_.y, center_.z, stepOffset, slopeLimit, skinWidth},
                    collisionMask, buildSerial()};
  const btCollisionObject* self = collisionObject();
  MoveMemo::Blocks blocks = [&](const btCollisionObject* o) {
    return Blocks(*world(), o, self, gameObject(), collisionMask);
  };
  btBroadphaseInterface& broadphase = *world()->bullet().getBroadphase();
  if (const MoveMemo::Answer* a = memo_.Find(ask, broadphase, blocks)) {
    flags_ = a->flags;
    grounded_ = a->grounded;
    Place(a->end);
    velocity_ = dt > 0 ? (a->end - start) / dt : glm::vec3(0.f);
    return flags_;
  }
  memo_.BeginMove();
  flags_ = kCollidedNone;
  grounded_ = false;

  glm::vec3 pos = Depenetrate(start, wasGrounded);
  Hit h;
  if (motion.y > 0) {
    // Rising under a slanted overhang (a shaft dug at a slight angle) slides along it; a flat
    // ceiling still stops the rise.
    pos = Slide(pos, kUp * motion.y, false, kCollidedAbove);
  }

  const glm::vec3 side(motion.x, 0, motion.z);
  const bool walking = glm::length(side) > 1e-6f;
  const glm::vec3 base = pos;
  float lift = 0;
  if (walking && wasGrounded && stepOffset > 0) {
    lift = stepOffset;
    if (Sweep(pos, kUp * lift, h)) lift = std::max(0.f, h.distance - skinWidth);
    pos.y += lift;
  }
  const unsigned flagsBeforeSide = flags_;
  pos = Slide(pos, side, true, kCollidedSides);

  // Down: the lift, the downward motion, and a short probe so that standing stays grounded.
  // Lowest point of the capsule before it stepped: a step may not land higher than stepOffset
  // above it (the lift alone would otherwise let it hang on a higher edge).
  const float feet = base.y - std::max(height_ * builtScale_.y * 0.5f, radius_ * std::max(builtScale_.x, builtScale_.z));
  auto comeDown = [&](float drop, bool& steep) {
    steep = false;
    float probe = motion.y <= 0 ? 2 * skinWidth : 0.f;
    if (drop + probe <= 0 || !Sweep(pos, -kUp * (drop + probe), h)) {
      pos.y -= drop;
      return;
    }
    // May be negative: a capsule that ended up closer than the skin rises back to it.
    float travel = std::max(-skinWidth, h.distance - skinWidth / std::max(h.normal.y, 0.2f));
    pos.y -= travel;
    float groundY = h.point.y;
    steep = h.normal.y < minDot && !WalkableBelow(h.point, pos, minDot, groundY);
    if (lift > 0 && groundY - feet > stepOffset + 1e-3f) steep = true;
    if (!steep) {
      grounded_ = true;
      flags_ |= kCollidedBelow;
    }
  };
  bool steep = false;
  comeDown(lift + std::max(0.f, -motion.y), steep);
  if (steep && lift > 0) {
    // The step put us on ground too steep to stand on, or too high: walk again without it.
    lift = 0;
    pos = base;
    flags_ = flagsBeforeSide;
    pos = Slide(pos, side, true, kCollidedSides);
    comeDown(std::max(0.f, -motion.y), steep);
  }
  if (steep) {
    flags_ |= kCollidedSides;
    // Slide down what is too steep to stand on, with what is left of the fall.
    float fall = std::max(0.f, -motion.y);
    glm::vec3 along = -kUp * fall;
    along -= h.normal * glm::dot(along, h.normal);
    pos = Slide(pos, along, false, kCollidedSides);
  }

  Place(pos);
  velocity_ = dt > 0 ? (pos - start) / dt : glm::vec3(0.f);
  memo_.Keep(ask, {pos, grounded_, flags_}, broadphase, blocks);
  return flags_;
}

void CharacterController::Teleport(const glm::vec3& position) {
  if (!Finite(position)) {
    log::Warn("character controller on '{}': teleport to a non-finite position refused", gameObject()->name);
    return;
  }
  transform()->SetPosition(position);
  grounded_ = false;
  velocity_ = glm::vec3(0.f);
  if (collisionObject()) SyncPose(true);
}

}  // namespace engine::physics
