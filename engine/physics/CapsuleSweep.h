#pragma once
// The character controller's sweep: the same answer as btCollisionWorld::convexSweepTest for an
// upright capsule that does not turn, but a triangle of a mesh collider is only handed to the
// exact (and dear) continuous cast when it lies near the volume the capsule sweeps. In a dug
// shaft the capsule's bounds reach hundreds of wall triangles it can never touch.
#include <btBulletCollisionCommon.h>

namespace engine::physics {

// `shape` must be upright (a btCapsuleShape along y) for the triangle filter to apply; any
// other convex shape is swept exactly as Bullet would. Rotations in from/to are ignored only
// when both are the identity, as the controller's are.
void SweepConvex(const btCollisionWorld& world, const btConvexShape* shape, const btTransform& from,
                 const btTransform& to, btCollisionWorld::ConvexResultCallback& cb);

}  // namespace engine::physics
