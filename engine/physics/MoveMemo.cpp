/*
 * Remembers one character move with a sorted snapshot of the blocking objects around it, and gives
 * the answer back while both question and snapshot still match. A move calls BeginMove, then Reach
 * for each box it looks through, then Keep; Find is asked before the next move is worked out. Keep
 * and Find both take their snapshot through Look over the same kept box, so the two lists compare
 * entry by entry.
 */
#include "engine/physics/MoveMemo.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <algorithm>

namespace engine::physics {

namespace {
// Room around the boxes the queries used, for the margins Bullet adds to what it tests.
constexpr float kRoom = 0.05f;

}  // namespace

bool MoveMemo::Seen::operator==(const Seen& o) const {
  return object == o.object && build == o.build && SameBits(pose, o.pose);
}

void MoveMemo::BeginMove() { reaching_ = false; }

void MoveMemo::Reach(const btVector3& min, const btVector3& max) {
  if (!reaching_) {
    reachMin_ = ToGlm(min);
    reachMax_ = ToGlm(max);
    reaching_ = true;
    return;
  }
  // Only the enclosing box is kept: x ranges 0..1 and then 3..4 give 0..4, the gap included.
  reachMin_ = glm::min(reachMin_, ToGlm(min));
  reachMax_ = glm::max(reachMax_, ToGlm(max));
}

void MoveMemo::Look(btBroadphaseInterface& broadphase, const Blocks& blocks, std::vector<Seen>& out) const {
  struct Collect : btBroadphaseAabbCallback {
    const Blocks* blocks;
    std::vector<Seen>* out;
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (!o || !(*blocks)(o)) return true;
      auto* c = static_cast<const Collider*>(o->getUserPointer());
      out->push_back({o, c ? c->buildSerial() : 0, BitsOf(o->getWorldTransform())});
      return true;
    }
  } collect;
  collect.blocks = &blocks;
  collect.out = &out;
  out.clear();
  broadphase.aabbTest(ToBt(min_), ToBt(max_), collect);
  // The tree's order may change while its contents do not.
  std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) {
    // Objects without a collider share build 0, so the address settles their order; std::less
    // orders unrelated pointers, which a plain < does not promise.
    return a.build != b.build ? a.build < b.build : std::less<const btCollisionObject*>()(a.object, b.object);
  });
}

void MoveMemo::Keep(const Ask& ask, const Answer& answer, btBroadphaseInterface& broadphase, const Blocks& blocks) {
  // A move that reached no box has no space to compare, so nothing is kept and Find returns null.
  valid_ = reaching_;
  if (!valid_) return;
  ask_ = ask;
  answer_ = answer;
  min_ = reachMin_ - glm::vec3(kRoom);
  max_ = reachMax_ + glm::vec3(kRoom);
  Look(broadphase, blocks, seen_);
}

const MoveMemo::Answer* MoveMemo::Find(const Ask& ask, btBroadphaseInterface& broadphase, const Blocks& blocks) {
  if (!valid_ || !(ask == ask_)) return nullptr;
  Look(broadphase, blocks, now_);
  return now_ == seen_ ? &answer_ : nullptr;
}

}  // namespace engine::physics
