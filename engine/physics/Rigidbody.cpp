/*
 * Drives one Bullet body built on the shape of a collider. Attach creates the body from the stored
 * settings and Detach removes it, so a change of collider or kinematic state goes through a
 * rebuild, while velocity, mass and gravity are changed in place. Around each simulation step
 * PreStep carries the Transform's pose into Bullet and PostStep brings the simulated pose back.
 * The pose last written is remembered, which is how a move made by other code is told from the
 * body's own.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
  // The Bullet world holds a plain pointer to the body, so the body must leave it before body_ is
  // freed.
  if (world_) {
    Detach();
    world_->Unregister(this);
  }
}

void Rigidbody::OnEnable() {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) {
    log::Warn("rigidbody on '{}' has no physics world to join; it does not move", gameObject()->name);
    return;
  }
  w->Register(this);
  // Take over the first solid collider already in the world (it was static until now).
  for (auto& comp : gameObject()->components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    // Skips triggers, colliders without a built shape and those that already have a body. Only the
    // first match is taken, as a Rigidbody drives a single collider.
    if (c && c->world_ == w && !c->builtTrigger_ && !c->kinematicObject() && c->shape_ && !c->body_) {
      c->Build();
      break;
    }
  }
}

void Rigidbody::OnDisable() {
  if (!world_) return;
  // Kept here because Detach() clears collider_, and the collider still has to be rebuilt
  // afterwards.
  Collider* c = collider_;
  if (body_) savedVelocity_ = ToGlm(body_->getLinearVelocity());
  Detach();
  world_->Unregister(this);
  world_ = nullptr;
  if (c && c->world_) c->Build();  // back to a static collider
}

// Needs world_ set and the collider's shape built. Links both sides, then makes the body with the
// current settings; the linear velocity saved earlier is restored to a dynamic body, while spin
// starts from zero.
void Rigidbody::Attach(Collider* c) {
  collider_ = c;
  c->body_ = this;
  bool kinematic = kinematic_;
  if (!kinematic && dynamic_cast<MeshCollider*>(c)) {
    log::Warn("rigidbody on '{}': a mesh collider cannot be dynamic; it stays kinematic", gameObject()->name);
    kinematic = true;
  }
  btCollisionShape* shape = c->shape_.get();
  btVector3 inertia(0, 0, 0);
  // Bullet treats zero mass as immovable by forces, which is what a kinematic body needs.
  float m = kinematic ? 0.f : mass_;
  if (!kinematic) shape->calculateLocalInertia(m, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, shape, inertia);
  glm::vec3 p;
  glm::quat q;
  // The body sits at the collider's pose, not the Transform's; PostStep takes the centre offset
  // off again.
  c->WorldPose(p, q);
  info.m_startWorldTransform = ToBt(p, q);
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(c);
  body_->setDamping(std::clamp(drag, 0.f, 1.f), std::clamp(angularDrag, 0.f, 1.f));
  // Set before the body joins the world, since Bullet hands its own gravity to a dynamic body on
  // joining unless this flag is there.
  if (!gravity_) body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // XOR removes a group only while kAll contains its bit; for a group outside kAll it would add
  // it.
  int groupOf = group::kDynamic, mask = group::kAll ^ group::kTrigger;
  if (kinematic) {
    body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Kinematic bodies are moved by code, so Bullet must not put them to sleep for seeming still.
    body_->setActivationState(DISABLE_DEACTIVATION);
    groupOf = group::kKinematic;
    mask = group::kAll ^ (group::kStatic | group::kKinematic | group::kTrigger);
  } else {
    body_->setLinearVelocity(ToBt(savedVelocity_));
  }
  world_->AddObject(body_.get(), groupOf, mask);
  if (!gravity_) body_->setGravity(btVector3(0, 0, 0));
  // Without this the first PreStep would take the starting pose for a move from outside.
  writtenPosition_ = transform()->position();
  writtenRotation_ = transform()->rotation();
}

void Rigidbody::Detach() {
  if (!collider_) return;
  if (body_) {
    // Saved before the body goes, so that a rebuild doesn't stop a moving object: Attach gives the
    // value to the next dynamic body.
    savedVelocity_ = ToGlm(body_->getLinearVelocity());
    world_->RemoveObject(body_.get());
    body_.reset();
  }
  collider_->body_ = nullptr;
  collider_ = nullptr;
}

void Rigidbody::Rebuild() {
  if (!collider_) return;
  Collider* c = collider_;
  c->Build();  // detaches and, as this body is live, attaches again with the new settings
}

void Rigidbody::SetMass(float kg) {
  // Written as !(kg > 0) so that NaN, which fails every comparison, is refused along with zero and
  // negatives. The old mass stays.
  if (!(kg > 0) || !std::isfinite(kg)) {
    log::Warn("rigidbody on '{}': mass {} refused", gameObject() ? gameObject()->name : "?", kg);
    return;
  }
  mass_ = kg;
  if (body_ && !kinematic_) {
    btVector3 inertia;
    body_->getCollisionShape()->calculateLocalInertia(kg, inertia);
    body_->setMassProps(kg, inertia);
    body_->updateInertiaTensor();
  }
}

void Rigidbody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (on) savedVelocity_ = glm::vec3(0.f);
  // Mass, flags and collision groups all depend on this setting and are chosen in Attach, hence a
  // rebuild. Without a collider the value just waits for the next Attach.
  Rebuild();
}

void Rigidbody::SetUseGravity(bool on) {
  if (gravity_ == on) return;
  gravity_ = on;
  if (!body_) return;
  // The flag only decides whether the body follows the world's gravity; the acceleration already
  // stored in the body has to be set as well.
  if (on) {
    body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(world_->bullet().getGravity());
  } else {
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
  }
  // A sleeping body isn't simulated, so it would hang in place until something else woke it.
  body_->activate(true);
}

glm::vec3 Rigidbody::velocity() const { return body_ ? ToGlm(body_->getLinearVelocity()) : savedVelocity_; }
void Rigidbody::SetVelocity(const glm::vec3& v) {
  // Stored even with no body, so a velocity set early is applied by Attach.
  savedVelocity_ = v;
  if (!body_ || body_->isStaticOrKinematicObject()) return;
  body_->setLinearVelocity(ToBt(v));
  body_->activate(true);
}
glm::vec3 Rigidbody::angularVelocity() const { return body_ ? ToGlm(body_->getAngularVelocity()) : glm::vec3(0.f); }
void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  // Unlike the linear velocity, spin isn't stored: without a dynamic body the call has no effect.
  if (!body_ || body_->isStaticOrKinematicObject()) return;
  body_->setAngularVelocity(ToBt(w));
  body_->activate(true);
}
glm::vec3 Rigidbody::position() const {
  return body_ ? ToGlm(body_->getWorldTransform().getOrigin()) : transform()->position();
}

bool Rigidbody::IsSleeping() const { return body_ && !body_->isActive(); }
void Rigidbody::WakeUp() {
  if (body_) body_->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
  if (!body_ || body_->isStaticOrKinematicObject()) return;
  // One test covers all three components, since a NaN or infinity in any of them makes the sum
  // non-finite.
  if (!std::isfinite(f.x + f.y + f.z)) {
    log::Warn("rigidbody on '{}': force ({}, {}, {}) refused", gameObject()->name, f.x, f.y, f.z);
    return;
  }
  body_->activate(true);
  // Bullet divides by mass, so the modes that ignore mass multiply by it first: at mass 2, a
  // VelocityChange of 3 becomes an impulse of 6 and adds 3 to the velocity. Forces act over the
  // next step, impulses at once.
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: body_->applyCentralForce(ToBt(f * mass_)); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: body_->applyCentralImpulse(ToBt(f * mass_)); break;
  }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& f, const glm::vec3& point, ForceMode mode) {
  if (!body_ || body_->isStaticOrKinematicObject()) return;
  if (!std::isfinite(f.x + f.y + f.z) || !std::isfinite(point.x + point.y + point.z)) {
    log::Warn("rigidbody on '{}': force at a point refused", gameObject()->name);
    return;
  }
  body_->activate(true);
  // Bullet wants the point as a world-space offset from the centre of mass; the farther off centre
  // the push, the more it spins the body.
  btVector3 rel = ToBt(point) - body_->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body_->applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: body_->applyForce(ToBt(f * mass_), rel); break;
    case ForceMode::Impulse: body_->applyImpulse(ToBt(f), rel); break;
    case ForceMode::VelocityChange: body_->applyImpulse(ToBt(f * mass_), rel); break;
  }
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!body_ || body_->isStaticOrKinematicObject()) return;
  btVector3 mn, mx;
  body_->getAabb(mn, mx);
  // Distance is measured to the body's bounding box, so a blast inside the box has distance 0 and
  // full force.
  glm::vec3 nearest = glm::clamp(position, ToGlm(mn), ToGlm(mx));
  float distance = glm::length(nearest - position);
  if (radius > 0 && distance > radius) return;
  // Linear falloff: radius 10 and distance 4 leave 0.6 of the force. A radius of zero or less
  // means no limit and no falloff.
  float falloff = radius > 0 ? 1.f - distance / radius : 1.f;
  // Lowering the origin tilts the push upwards; distance and falloff still use the real position.
  glm::vec3 from = position - glm::vec3(0, upwardsModifier, 0);
  glm::vec3 dir = ToGlm(body_->getCenterOfMassPosition()) - from;
  float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : glm::vec3(0, 1, 0);
  AddForceAtPosition(dir * (force * falloff), nearest, mode);
}

void Rigidbody::PreStep() {
  if (!body_ || !collider_) return;
  glm::vec3 p;
  glm::quat q;
  collider_->WorldPose(p, q);
  if (body_->isKinematicObject()) {
    btTransform t = ToBt(p, q);
    body_->setWorldTransform(t);
    return;
  }
  // Read again every step, so new drag values need no rebuild.
  body_->setDamping(std::clamp(drag, 0.f, 1.f), std::clamp(angularDrag, 0.f, 1.f));
  // Someone moved the Transform since the last write-back: teleport, keeping the velocity.
  if (transform()->position() != writtenPosition_ || transform()->rotation() != writtenRotation_) {
    body_->setWorldTransform(ToBt(p, q));
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    body_->activate(true);
    // The body has jumped, so its broadphase box is refreshed at once instead of staying at the
    // old place.
    world_->bullet().updateSingleAabb(body_.get());
    writtenPosition_ = transform()->position();
    writtenRotation_ = transform()->rotation();
  }
}

void Rigidbody::PostStep() {
  // A sleeping body hasn't moved, so its Transform is left alone.
  if (!body_ || !collider_ || body_->isStaticOrKinematicObject() || !body_->isActive()) return;
  const btTransform& t = body_->getWorldTransform();
  glm::quat q = ToGlm(t.getRotation());
  // Goes from the collider's centre back to the object's origin. Unrotated, with centre y = 1,
  // scale 2 and the body at y = 5, the object lands at y = 3.
  glm::vec3 p = ToGlm(t.getOrigin()) - q * (collider_->builtCenter_ * collider_->builtScale_);
  Transform& tr = *transform();
  tr.SetPosition(p);
  tr.SetRotation(q);
  // Read back from the Transform, not copied from p and q: PreStep compares exactly, and any
  // rounding in the Transform would look like a move.
  writtenPosition_ = tr.position();
  writtenRotation_ = tr.rotation();
}

}  // namespace engine::physics
