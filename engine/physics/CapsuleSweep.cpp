#include "engine/physics/CapsuleSweep.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// The continuous cast calls a contact at a millimetre (its distances good to a fraction of
// that), so a triangle further than this from the swept capsule can report nothing. Less than
// the controller's skin: the walls it rests against are not cast again as it slides past.
constexpr btScalar kSlack = 0.005f;

btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  // By the Voronoi region of p: a corner, an edge or the face.
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  btVector3 bp = p - b;
  btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  btVector3 cp = p - c;
  btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

btScalar SegmentSegment2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) return r.length2();
  if (a <= 1e-12f) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    btScalar c = d1.dot(r);
    if (e <= 1e-12f) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > 0 ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from the segment pq to the triangle w (not degenerate, normal n).
btScalar SegmentTriangle2(const btVector3& p, const btVector3& q, const btVector3 w[3], const btVector3& n) {
  btScalar sp = n.dot(p - w[0]), sq = n.dot(q - w[0]);
  if ((sp <= 0) != (sq <= 0) || sp == 0 || sq == 0) {
    // Crosses the plane: does it cross inside the triangle?
    btScalar den = sp - sq;
    btVector3 x = den != 0 ? p + (q - p) * (sp / den) : p;
    if ((ClosestOnTriangle(x, w[0], w[1], w[2]) - x).length2() <= 1e-12f) return 0;
  }
  btScalar best = std::min((ClosestOnTriangle(p, w[0], w[1], w[2]) - p).length2(),
                           (ClosestOnTriangle(q, w[0], w[1], w[2]) - q).length2());
  for (int i = 0; i < 3; ++i) best = std::min(best, SegmentSegment2(p, q, w[i], w[(i + 1) % 3]));
  return best;
}

// The capsule's core segment (centre `c`, half length `half` along y) swept by `d`, grown by
// `grow`: false when the triangle cannot touch it. First a few separating axes, cheap; then
// the distance to the core segment moved halfway, which with half the sweep added to the
// reach holds the whole swept capsule and, unlike the axes, sees its round ends.
struct SweptCapsule {
  btVector3 c, d;
  btScalar half, grow;

  bool MayTouch(const btVector3 w[3]) const {
    const btVector3 p[3] = {w[0] - c, w[1] - c, w[2] - c};
    const btVector3 e[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
    const btVector3 up(0, 1, 0);
    btVector3 axes[8] = {e[0].cross(e[1]), up.cross(d),   e[0].cross(up), e[1].cross(up),
                         e[2].cross(up),   e[0].cross(d), e[1].cross(d),  e[2].cross(d)};
    const btVector3 normal = axes[0];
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
    btScalar n2 = normal.length2();
    if (!(n2 > 1e-12f)) return true;  // a sliver: the axes have to do
    const btVector3 mid = d * 0.5f, along(0, half, 0);
    btScalar reach = grow + d.length() * 0.5f;
    return SegmentTriangle2(mid - along, mid + along, p, normal / std::sqrt(n2)) <= reach * reach;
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
