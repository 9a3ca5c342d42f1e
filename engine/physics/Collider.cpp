#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics {

namespace {
uint64_t gNextSerial = 1;
uint64_t gBuilds = 0;
}

Collider::Collider() : serial_(gNextSerial++) {}
Collider::~Collider() {
  // Destroyed without OnDisable (an object deleted before activation, a world gone first).
  if (world_) {
    transform()->Unwatch();
    RemoveFromWorld();
    world_->Unregister(this);
  }
}

void Collider::OnEnable() {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) {
    log::Warn("collider on '{}' has no physics world to join; it takes no part in physics", gameObject()->name);
    return;
  }
  w->Register(this);
  transform()->Watch();
  if (!Rejoin()) Build();
}

void Collider::OnDisable() {
  if (!world_) return;
  transform()->Unwatch();
  RemoveFromWorld();
  world_->Unregister(this);
  // The shape and the object are kept for the next enable: pooled things (the ores) are
  // switched off and on by the hundred as the player walks.
  world_ = nullptr;
}

bool Collider::Rejoin() {
  // Only an object of its own, built from the parameters and the scale it has now, and with no
  // body that would take it over: anything else is built afresh.
  if (!object_ || !shape_ || ShapeOutOfDate() || gameObject()->GetComponent<Rigidbody>()) return false;
  buildSerial_ = ++gBuilds;  // what others kept of it is to be looked at again
  Join();
  return true;
}

void Collider::Join() {
  // Static and trigger objects sleep, as Bullet puts static rigid bodies to sleep: its step then
  // leaves their bounds alone, and SyncPose refreshes them when they move.
  if (!kinematicObject()) object_->setActivationState(ISLAND_SLEEPING);
  WorldPose(lastPosition_, lastRotation_);
  object_->setWorldTransform(ToBt(lastPosition_, lastRotation_));
  KeepTriggerBox();
  world_->AddObject(object_.get(), builtGroup_, builtMask_);
  objectInWorld_ = true;
}

btCollisionObject* Collider::collisionObject() const {
  if (body_) return body_->body_.get();
  return objectInWorld_ ? object_.get() : nullptr;
}

void Collider::WorldPose(glm::vec3& position, glm::quat& rotation) const {
  const Transform& t = *transform();
  glm::quat q = t.rotation();
  position = t.position() + q * (center_ * builtScale_);
  rotation = upright() ? glm::quat(1.f, 0.f, 0.f, 0.f) : q;
}

void Collider::QueueRebuild() {
  if (!world_ || rebuildQueued_) return;
  rebuildQueued_ = true;
  world_->QueueRebuild(this);
}

void Collider::RemoveFromWorld() {
  if (body_) body_->Detach();
  if (objectInWorld_ && world_) world_->RemoveObject(object_.get());
  objectInWorld_ = false;
}

void Collider::Build() {
  if (!world_) return;
  buildSerial_ = ++gBuilds;
  RemoveFromWorld();
  object_.reset();
  shape_.reset();
  builtKey_ = Key();
  builtScale_ = glm::abs(transform()->lossyScale());
  builtCenter_ = center_;
  builtTrigger_ = isTrigger_ && !kinematicObject();
  shape_ = MakeShape(builtScale_);
  if (!shape_) return;

  Rigidbody* rb = gameObject()->GetComponent<Rigidbody>();
  if (!builtTrigger_ && !kinematicObject() && rb && rb->isActiveAndEnabled() && !rb->collider_ && rb->world_ == world_) {
    rb->Attach(this);
    return;
  }
  object_ = std::make_unique<btCollisionObject>();
  object_->setCollisionShape(shape_.get());
  object_->setUserPointer(this);
  int groupOf = group::kStatic, mask = group::kAll ^ (group::kStatic | group::kKinematic | group::kTrigger);
  if (builtTrigger_) {
    object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    groupOf = group::kTrigger;
    mask = 0;
  } else if (kinematicObject()) {
    object_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    object_->setActivationState(DISABLE_DEACTIVATION);
    groupOf = group::kKinematic;
  } else {
    object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  builtGroup_ = groupOf;
  builtMask_ = mask;
  Join();
}

bool Collider::ShapeOutOfDate() const {
  if (ParametersChanged()) return true;
  glm::vec3 s = glm::abs(transform()->lossyScale());
  return glm::any(glm::greaterThan(glm::abs(s - builtScale_), glm::vec3(1e-6f)));
}

void Collider::Sync() {
  if (!world_) return;
  // The scale and the pose come from the transform; the rest of the shape from our own fields.
  uint64_t stamp = transform()->changeStamp();
  bool moved = stamp != syncedStamp_;
  syncedStamp_ = stamp;
  if ((moved && ShapeOutOfDate()) || (!moved && ParametersChanged())) {
    Build();
    return;
  }
  if (moved) SyncPose();
}

bool Collider::ParametersChanged() const {
  return Key() != builtKey_ || center_ != builtCenter_ || (isTrigger_ && !kinematicObject()) != builtTrigger_;
}

void Collider::SyncPose(bool force) {
  if (!objectInWorld_) return;
  glm::vec3 p;
  glm::quat q;
  WorldPose(p, q);
  if (!force && p == lastPosition_ && q == lastRotation_) return;
  lastPosition_ = p;
  lastRotation_ = q;
  object_->setWorldTransform(ToBt(p, q));
  KeepTriggerBox();
  world_->bullet().updateSingleAabb(object_.get());
}

void Collider::KeepTriggerBox() {
  if (!builtTrigger_) return;
  btVector3 mn, mx;
  object_->getCollisionShape()->getAabb(object_->getWorldTransform(), mn, mx);
  triggerMin_ = ToGlm(mn);
  triggerMax_ = ToGlm(mx);
}

Bounds Collider::bounds() const {
  Bounds b;
  const btCollisionObject* o = collisionObject();
  if (!o) return b;
  btVector3 mn, mx;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
  b.min = ToGlm(mn);
  b.max = ToGlm(mx);
  b.valid = true;
  return b;
}

}  // namespace engine::physics
