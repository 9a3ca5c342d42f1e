/*
 * Solves ray hits on boxes, spheres and capsules directly. RayShape carries the ray into the
 * shape's own space, picks a helper by Bullet's shape type and turns the resulting normal back to
 * world space. The helpers take the whole ray as one unnormalised vector, so the t they solve for
 * is already the fraction of its length, valid from 0 to 1.
 */
#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// Clips the ray against the three pairs of faces; the hit is the latest entry, provided it comes
// before the earliest exit. With h.x = 1, o.x = -3 and d.x = 4, x is entered at 0.5 and left at 1,
// and the normal is -x.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
  if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) return false;
  btScalar enter = 0, leave = 1;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces never crosses them, and dividing by its component would blow
    // up; it misses unless it already runs between them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h[i]) return false;
      continue;
    }
    btScalar t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;
  t = enter;
  n = btVector3(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

// Nearest entry of the ray into a sphere at c; the ray starts outside it.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
  btVector3 m = o - c;
  btScalar a = d.length2(), b = m.dot(d), k = m.length2() - r * r;
  // In turn: the start is inside or on the sphere, the ray heads away from the centre, or it has
  // no length.
  if (k <= 0 || b > 0 || a <= 0) return false;
  // b is half the usual linear coefficient, so the factors 4 and 2 drop out. From x = -3 with d.x
  // = 4 and r = 1 at the origin: a = 16, b = -12, k = 8, disc = 16, t = 0.5.
  btScalar disc = b * b - a * k;
  if (disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  return t >= 0 && t <= 1;
}

bool RayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar hh, int up, btScalar& t,
                btVector3& n) {
  auto axisPoint = [&](const btVector3& p) {
    btVector3 q(0, 0, 0);
    q[up] = std::clamp(p[up], -hh, hh);
    return q;
  };
  if ((o - axisPoint(o)).length2() <= r * r) return false;
  // Anything above 1 lies past the ray's end, so 2 stands for no hit yet.
  btScalar best = 2;
  // The side: an infinite cylinder around the axis, kept where it lies between the caps.
  int a = (up + 1) % 3, b = (up + 2) % 3;
  btScalar qa = d[a] * d[a] + d[b] * d[b];
  // A ray along the axis can't cross the side; only the caps are left to test.
  if (qa > 1e-12f) {
    btScalar qb = o[a] * d[a] + o[b] * d[b], qc = o[a] * o[a] + o[b] * o[b] - r * r;
    btScalar disc = qb * qb - qa * qc;
    if (disc >= 0) {
      btScalar s = (-qb - std::sqrt(disc)) / qa;
      if (s >= 0 && s <= 1 && std::fabs(o[up] + d[up] * s) <= hh) best = s;
    }
  }
  btScalar s;
  // Whole spheres serve as caps: their inner halves lie within the capsule, so a ray from outside
  // has met the surface earlier and the smaller s wins.
  for (btScalar side : {-hh, hh}) {
    btVector3 c(0, 0, 0);
    c[up] = side;
    if (RaySphere(o, d, c, r, s) && s < best) best = s;
  }
  if (best > 1) return false;
  t = best;
  btVector3 p = o + d * t;
  // The nearest axis point gives the right normal on the side and on both caps.
  n = (p - axisPoint(p)).normalized();
  return true;
}

}  // namespace

bool RayShape(const btCollisionObject& obj, const btVector3& from, const btVector3& delta, btScalar& fraction,
              btVector3& normal, bool& handled) {
  const btCollisionShape* shape = obj.getCollisionShape();
  const btTransform& tr = obj.getWorldTransform();
  handled = true;
  btVector3 o = tr.invXform(from);
  // A rotation's transpose is its inverse. The delta is a direction, so it takes no translation,
  // and its length is kept, so the fraction holds in both spaces.
  btVector3 d = tr.getBasis().transpose() * delta;
  btVector3 n;
  bool hit = false;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), fraction, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE: {
      hit = RaySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), fraction);
      if (hit) n = (o + d * fraction).normalized();
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      hit = RayCapsule(o, d, c->getRadius(), c->getHalfHeight(), c->getUpAxis(), fraction, n);
      break;
    }
    default:
      // Tells the caller that this false means untested, not a miss.
      handled = false;
      return false;
  }
  if (hit) normal = tr.getBasis() * n;
  return hit;
}

}  // namespace engine::physics
