#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace engine::physics {

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

namespace {

// Something that moves by itself: only such colliders make trigger events, so a trigger resting
// on the floor does not "enter" the floor. A collider moves when its object or one above it
// carries an enabled Rigidbody or CharacterController: those few objects are listed once per
// step, and each collider only walks up its tree comparing pointers.
using Movers = std::vector<const GameObject*>;
bool Moves(const Collider* c, const Movers& movers) {
  if (c->attachedRigidbody()) return true;
  for (const GameObject* o = c->gameObject(); o; o = o->parent())
    if (std::find(movers.begin(), movers.end(), o) != movers.end()) return true;
  return false;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : previous_(current_), bt_(std::make_unique<Bullet>()) {
  bt_->world.setGravity(btVector3(0, -9.81f, 0));
  // Static colliders refresh their own bounds when they move; the rest is Bullet's.
  bt_->world.setForceUpdateAllAabbs(false);
  current_ = this;
}

PhysicsWorld::~PhysicsWorld() {
  // Components still in the world drop their Bullet pieces now; they may re-join a later world
  // when enabled again.
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) {
    b->Detach();
    b->world_ = nullptr;
  }
  for (Collider* c : std::vector<Collider*>(colliders_)) {
    c->transform()->Unwatch();
    c->RemoveFromWorld();
    c->object_.reset();
    c->shape_.reset();
    c->world_ = nullptr;
  }
  colliders_.clear();
  bodies_.clear();
  controllers_.clear();
  if (current_ == this) current_ = previous_;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() const { return bt_->world; }

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(bt_->world.getGravity()); }
void PhysicsWorld::SetGravity(const glm::vec3& g) { bt_->world.setGravity(ToBt(g)); }

void PhysicsWorld::Register(Collider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end()) return;
  c->world_ = this;
  colliders_.push_back(c);
}
void PhysicsWorld::Unregister(Collider* c) {
  std::erase(colliders_, c);
  if (c->rebuildQueued_) {
    std::erase(rebuild_, c);
    c->rebuildQueued_ = false;
  }
  // A controller deleted without OnDisable (its world went first) leaves through here.
  std::erase_if(controllers_, [&](CharacterController* cc) { return static_cast<Collider*>(cc) == c; });
}
void PhysicsWorld::Register(CharacterController* c) {
  if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) controllers_.push_back(c);
}
void PhysicsWorld::Unregister(CharacterController* c) { std::erase(controllers_, c); }
void PhysicsWorld::Register(Rigidbody* b) {
  if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
  b->world_ = this;
  ++contentsVersion_;
}
void PhysicsWorld::Unregister(Rigidbody* b) {
  std::erase(bodies_, b);
  ++contentsVersion_;
}

void PhysicsWorld::NoteJoinOrLeave(const btCollisionObject* o) {
  // Only a body, or a collider on or under a moving object, changes the list of moving
  // colliders: the many still ones coming and going (ores shown and hidden) leave it standing.
  auto* c = static_cast<const Collider*>(o->getUserPointer());
  if (!c || btRigidBody::upcast(o) || Moves(c, lastMoving_)) ++contentsVersion_;
}

void PhysicsWorld::AddObject(btCollisionObject* o, int group, int mask) {
  NoteJoinOrLeave(o);
  if (auto* rb = btRigidBody::upcast(o))
    bt_->world.addRigidBody(rb, group, mask);
  else
    bt_->world.addCollisionObject(o, group, mask);
}
void PhysicsWorld::RemoveObject(btCollisionObject* o) {
  NoteJoinOrLeave(o);
  if (auto* rb = btRigidBody::upcast(o))
    bt_->world.removeRigidBody(rb);
  else
    bt_->world.removeCollisionObject(o);
}

void PhysicsWorld::OnPhase(FramePhase p, Runtime& rt) {
  if (p == FramePhase::FixedStep) Step(rt.time.fixedDeltaTime);
}

void PhysicsWorld::SyncTransforms() {
  SyncColliders(false);
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PreStep();
}

void PhysicsWorld::SyncColliders(bool gather) {
  // A sync only reads transforms, so each is looked at once however many colliders hang below it.
  Transform::StillPass still;
  // Index loops: a rebuild never registers or unregisters, but stays safe if it did.
  for (size_t i = 0; i < rebuild_.size(); ++i) {
    Collider* c = rebuild_[i];
    c->rebuildQueued_ = false;
    if (c->ParametersChanged()) c->Build();
  }
  rebuild_.clear();
  // Poses: only where a transform moved. Every collider in a world watches its own transform,
  // so each one listed holds at least one collider, of this world or another (each syncs into
  // its own).
  Transform::TakeMoved(moved_);
  for (Transform* t : moved_)
    if (GameObject* o = t->gameObject())
      for (size_t i = 0; i < o->components().size(); ++i)
        if (auto* c = dynamic_cast<Collider*>(o->components()[i].get())) c->Sync();
  if (!gather) return;
  // The colliders that move by themselves change only with the moving objects, the colliders
  // in the world and the chains of parents: a still step reuses the last list.
  MoversFrom from{moversVersion_, contentsVersion_, Transform::hierarchyVersion()};
  if (from == moversFrom_) return;
  moversFrom_ = from;
  stepMovers_.clear();
  for (Collider* c : colliders_)
    if (c->collisionObject() && MovesNow(c)) stepMovers_.push_back(c);
}

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0)) {
    log::Warn("physics step of {} s skipped", dt);
    return;
  }
  NoteMovingObjects();
  SyncColliders(true);
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PreStep();
  // One step of exactly dt: the Runtime already keeps the fixed rate.
  bt_->world.stepSimulation(dt, 0);
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PostStep();
  ++steps_;
  UpdateTriggers();
}

// ---------------------------------------------------------------- triggers

namespace {

bool Related(GameObject* a, GameObject* b) {
  return a == b || a->transform().IsChildOf(&b->transform()) || b->transform().IsChildOf(&a->transform());
}

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld* world;
  const btCollisionObject* self;
  std::vector<Collider*>* out;
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o != self && world->Accepts(o, kAllLayers, true);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* other = w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
    auto* c = static_cast<Collider*>(other->getUserPointer());
    if (c && (out->empty() || out->back() != c) && std::find(out->begin(), out->end(), c) == out->end())
      out->push_back(c);
    return 0;
  }
};

}  // namespace

void PhysicsWorld::NoteMovingObjects() {
  // A pair counts only when one side moves, and moving things are few (the player, flying
  // pieces): a still trigger is tested against those alone, not against the whole level, whose
  // triangle meshes would cost a narrow-phase test each per trigger per step.
  Movers moving;
  for (Rigidbody* b : bodies_)
    if (b->isActiveAndEnabled()) moving.push_back(b->gameObject());
  for (CharacterController* cc : controllers_)
    if (cc->isActiveAndEnabled()) moving.push_back(cc->gameObject());
  // Whether a collider moves changes only with the movers or with its chain of parents (which
  // changes its transform's stamp): the answer is kept until one of them changes.
  if (moving != lastMoving_) {
    lastMoving_ = std::move(moving);
    ++moversVersion_;
  }
}

bool PhysicsWorld::MovesNow(Collider* c) const {
  if (c->movesVersion_ != moversVersion_ || c->movesStamp_ != c->syncedStamp_ || c->syncedStamp_ == 0) {
    c->moves_ = Moves(c, lastMoving_);
    c->movesVersion_ = moversVersion_;
    c->movesStamp_ = c->syncedStamp_;
  }
  return c->moves_;
}

void PhysicsWorld::UpdateTriggers() {
  Runtime* rt = Runtime::current();
  std::map<PairKey, Pair> now;
  std::vector<Collider*> touching;
  const std::vector<Collider*>& movers = stepMovers_;
  // No contact test moves anything or runs game code, so each mover's box and whether a query
  // would take it hold for the whole pass over the triggers.
  struct MoverBox {
    Collider* c;
    btVector3 min, max;
  };
  std::vector<MoverBox> moverBoxes;
  for (Collider* m : movers) {
    if (m->gameObject()->destroyed() || !Accepts(m->collisionObject(), kAllLayers, true)) continue;
    MoverBox b{m, {}, {}};
    m->collisionObject()->getCollisionShape()->getAabb(m->collisionObject()->getWorldTransform(), b.min, b.max);
    moverBoxes.push_back(b);
  }
  // The triggers to test: the moving ones, and the still ones whose box the broadphase finds
  // touching a mover's (its boxes hold the exact ones, which the test below compares), in
  // creation order.
  std::vector<Collider*> triggers;
  for (Collider* m : movers)
    if (m->builtTrigger_) triggers.push_back(m);
  struct Near : btBroadphaseAabbCallback {
    std::vector<Collider*>* out;
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      auto* c = o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
      if (c && c->builtTrigger_ && c->collisionObject() == o) out->push_back(c);
      return true;
    }
  } near;
  near.out = &triggers;
  for (const MoverBox& m : moverBoxes) bt_->broadphase.aabbTest(m.min, m.max, near);
  std::sort(triggers.begin(), triggers.end(), [](Collider* a, Collider* b) { return a->serial_ < b->serial_; });
  triggers.erase(std::unique(triggers.begin(), triggers.end()), triggers.end());
  for (Collider* t : triggers) {
    GameObject* tg = t->gameObject();
    if (tg->destroyed()) continue;
    touching.clear();
    OverlapCollector cb;
    cb.world = this;
    cb.self = t->collisionObject();
    cb.out = &touching;
    bool tMoves = std::find(movers.begin(), movers.end(), t) != movers.end();
    if (tMoves) {
      bt_->world.contactTest(t->collisionObject(), cb);
    } else {
      const glm::vec3& tMin = t->triggerMin_;
      const glm::vec3& tMax = t->triggerMax_;
      for (const MoverBox& m : moverBoxes) {
        if (m.c == t) continue;
        if (tMin.x > m.max.x() || tMax.x < m.min.x() || tMin.y > m.max.y() || tMax.y < m.min.y() ||
            tMin.z > m.max.z() || tMax.z < m.min.z())
          continue;
        // A pair whose two sides stand as they stood at the last step touches as it touched.
        PairMemo& memo = pairMemo_[{t->serial_, m.c->serial_}];
        PoseBits tPose = BitsOf(t->collisionObject()->getWorldTransform());
        PoseBits mPose = BitsOf(m.c->collisionObject()->getWorldTransform());
        if (memo.usedAt != 0 && memo.tBuild == t->buildSerial_ && memo.mBuild == m.c->buildSerial_ &&
            SameBits(memo.tPose, tPose) && SameBits(memo.mPose, mPose)) {
          if (memo.touching && std::find(touching.begin(), touching.end(), m.c) == touching.end())
            touching.push_back(m.c);
        } else {
          size_t before = touching.size();
          bool had = std::find(touching.begin(), touching.end(), m.c) != touching.end();
          bt_->world.contactPairTest(t->collisionObject(), m.c->collisionObject(), cb);
          memo = {t->buildSerial_, m.c->buildSerial_, tPose, mPose, had || touching.size() > before, 0};
        }
        memo.usedAt = steps_ + 1;
      }
    }
    for (Collider* o : touching) {
      GameObject* og = o->gameObject();
      if (Related(tg, og) || (!tMoves && !MovesNow(o))) continue;
      PairKey key{std::min(t->serial_, o->serial_), std::max(t->serial_, o->serial_)};
      if (now.count(key)) continue;
      GameObject* a = tg->id() < og->id() ? tg : og;
      GameObject* b = a == tg ? og : tg;
      now.emplace(key, Pair{a->handle(), b->handle(), a->id(), b->id()});
    }
  }

  auto byIds = [](const std::pair<PairKey, Pair>& x, const std::pair<PairKey, Pair>& y) {
    return std::tie(x.second.idA, x.second.idB, x.first) < std::tie(y.second.idA, y.second.idB, y.first);
  };
  if (steps_ % 600 == 0) std::erase_if(pairMemo_, [&](const auto& kv) { return kv.second.usedAt + 600 < steps_; });
  std::vector<std::pair<PairKey, Pair>> exits, enters;
  for (auto& kv : pairs_)
    if (!now.count(kv.first)) exits.push_back(kv);
  for (auto& kv : now)
    if (!pairs_.count(kv.first)) enters.push_back(kv);
  pairs_ = std::move(now);
  if (!rt || (exits.empty() && enters.empty())) return;
  std::sort(exits.begin(), exits.end(), byIds);
  std::sort(enters.begin(), enters.end(), byIds);

  std::vector<Pair> list;
  for (auto& e : exits) list.push_back(e.second);
  Deliver(list, false);
  list.clear();
  for (auto& e : enters) list.push_back(e.second);
  Deliver(list, true);
}

void PhysicsWorld::Deliver(const std::vector<Pair>& pairs, bool enter) {
  Runtime* rt = Runtime::current();
  if (!rt || pairs.empty()) return;
  Runtime::CallbackScope scope(*rt);
  for (const Pair& p : pairs) {
    Tell(*rt, p.a, p.b, enter);
    Tell(*rt, p.b, p.a, enter);
  }
}

void PhysicsWorld::Tell(Runtime& rt, ObjectHandle self, ObjectHandle other, bool enter) {
  // Both ends are looked up again before every call: the previous callback may have destroyed
  // either of them or added components.
  for (size_t i = 0;; ++i) {
    GameObject* s = rt.Resolve(self);
    GameObject* o = rt.Resolve(other);
    if (!s || !o || i >= s->components().size()) return;
    Component* c = s->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (enter)
      c->OnTriggerEnter(*o);
    else
      c->OnTriggerExit(*o);
  }
}

}  // namespace engine::physics
