#include "engine/physics/CapsuleSweep.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// What the cast may report for a triangle further away than this from the swept capsule is
// nothing: the continuous cast calls a contact at a millimetre.
constexpr btScalar kSlack = 0.05f;

// The capsule's core segment (centre `c`, half length `half` along y) swept by `d`, grown by
// `grow`: false when some axis separates it from the triangle, i.e. they cannot touch.
struct SweptCapsule {
  btVector3 c, d;
  btScalar half, grow;

  bool MayTouch(const btVector3 w[3]) const {
    const btVector3 p[3] = {w[0] - c, w[1] - c, w[2] - c};
    const btVector3 e[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
    const btVector3 up(0, 1, 0);
    btVector3 axes[8] = {e[0].cross(e[1]), up.cross(d),   e[0].cross(up), e[1].cross(up),
                         e[2].cross(up),   e[0].cross(d), e[1].cross(d),  e[2].cross(d)};
    for (btVector3& a : axes) {
      btScalar l2 = a.length2();
      if (!(l2 > 1e-12f)) continue;  // parallel edges give no axis
      a /= std::sqrt(l2);
      btScalar t0 = a.dot(p[0]), t1 = a.dot(p[1]), t2 = a.dot(p[2]);
      btScalar triLo = std::min({t0, t1, t2}), triHi = std::max({t0, t1, t2});
      btScalar ad = a.dot(d), reach = std::abs(a.y()) * half + grow;
      if (triLo > std::max(btScalar(0), ad) + reach) return false;
      if (triHi < std::min(btScalar(0), ad) - reach) return false;
    }
    return true;
  }
};

// Bullet's bridge from a mesh's triangles to the result callback, with the filter in front.
struct TriangleCast : btTriangleConvexcastCallback {
  btCollisionWorld::ConvexResultCallback* result;
  const btCollisionObject* object;
  SweptCapsule swept;

  TriangleCast(const btConvexShape* shape, const btTransform& from, const btTransform& to,
               btCollisionWorld::ConvexResultCallback* r, const btCollisionObject* o, const btTriangleMeshShape* mesh,
               const SweptCapsule& s)
      : btTriangleConvexcastCallback(shape, from, to, o->getWorldTransform(), mesh->getMargin()),
        result(r),
        object(o),
        swept(s) {
    swept.grow += mesh->getMargin();
  }

  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    const btVector3 w[3] = {m_triangleToWorld(triangle[0]), m_triangleToWorld(triangle[1]),
                            m_triangleToWorld(triangle[2])};
    if (!swept.MayTouch(w)) return;
    btTriangleConvexcastCallback::processTriangle(triangle, partId, triangleIndex);
  }

  btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int partId,
                     int triangleIndex) override {
    if (fraction > result->m_closestHitFraction) return fraction;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = partId;
    info.m_triangleIndex = triangleIndex;
    btCollisionWorld::LocalConvexResult r(object, &info, normal, point, fraction);
    return result->addSingleResult(r, true);
  }
};

struct BroadphaseSweep : btBroadphaseRayCallback {
  const btConvexShape* shape;
  btTransform from, to;
  btCollisionWorld::ConvexResultCallback& result;
  const SweptCapsule* swept;  // null: no filter

  BroadphaseSweep(const btConvexShape* s, const btTransform& f, const btTransform& t,
                  btCollisionWorld::ConvexResultCallback& r, const SweptCapsule* sc)
      : shape(s), from(f), to(t), result(r), swept(sc) {
    // As btCollisionWorld's own sweep sets up the ray through the broadphase.
    btVector3 delta = to.getOrigin() - from.getOrigin();
    btVector3 dir = delta.fuzzyZero() ? btVector3(0, 0, 0) : delta.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(delta);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* s = o->getCollisionShape();
    if (swept && s->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
      auto* mesh = static_cast<const btBvhTriangleMeshShape*>(s);
      const btTransform toLocal = o->getWorldTransform().inverse();
      TriangleCast cast(shape, from, to, &result, o, mesh, *swept);
      cast.m_hitFraction = result.m_closestHitFraction;
      cast.m_allowedPenetration = 0;
      btVector3 lo, hi;
      shape->getAabb(btTransform(toLocal.getBasis() * to.getBasis()), lo, hi);
      const_cast<btBvhTriangleMeshShape*>(mesh)->performConvexcast(&cast, toLocal * from.getOrigin(),
                                                                   toLocal * to.getOrigin(), lo, hi);
    } else {
      btCollisionWorld::objectQuerySingle(shape, from, to, o, s, o->getWorldTransform(), result, 0);
    }
    return true;
  }
};

bool IsIdentity(const btTransform& t) { return t.getBasis() == btMatrix3x3::getIdentity(); }

}  // namespace

void SweepConvex(const btCollisionWorld& world, const btConvexShape* shape, const btTransform& from,
                 const btTransform& to, btCollisionWorld::ConvexResultCallback& cb) {
  SweptCapsule swept;
  const SweptCapsule* filter = nullptr;
  if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && IsIdentity(from) && IsIdentity(to)) {
    auto* capsule = static_cast<const btCapsuleShape*>(shape);
    if (capsule->getUpAxis() == 1) {
      swept = {from.getOrigin(), to.getOrigin() - from.getOrigin(), capsule->getHalfHeight(),
               capsule->getRadius() + kSlack};
      filter = &swept;
    }
  }
  if (!filter) {
    world.convexSweepTest(shape, from, to, cb, 0);
    return;
  }
  // A capsule that does not turn has its own bounds wherever it goes.
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  BroadphaseSweep sweep(shape, from, to, cb, filter);
  const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), sweep, lo, hi);
}

}  // namespace engine::physics
