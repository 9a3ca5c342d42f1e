#pragma once
// Inside the module only. Exact ray tests for the simple shapes, in the shape's own space. Bullet answers these with a
// general convex cast that costs several times more; the world's ray queries use these and
// leave only triangle meshes to Bullet. A ray that starts inside a shape does not hit it.
#include <btBulletCollisionCommon.h>

namespace engine::physics {

// The ray runs from `from` to `from + delta`; on a hit, `fraction` is in [0, 1] along it and
// `normal` (world space) faces the ray. Returns false for a miss or a shape it cannot test.
bool RayShape(const btCollisionObject& o, const btVector3& from, const btVector3& delta, btScalar& fraction,
              btVector3& normal, bool& handled);

}  // namespace engine::physics
