#pragma once
// The static triangles of a scene, in world space, ready for NavMesh::Bake / NavWorld::Bake:
// what the player collides with and nothing moves.
//
// Taken: every enabled, non-trigger MeshCollider (its triangles) and BoxCollider (its twelve)
// on an object active in the hierarchy, placed the way the physics world places it (the
// transform's position and rotation, `center`, the absolute lossy scale). Left out: objects
// with an enabled non-kinematic Rigidbody (they move), objects listed in `excludeObjects`
// together with everything under them (doors, props that will be moved by hand), and objects
// whose layer is in `excludeLayers`. Other shapes (spheres, capsules) are not collected.
// Winding: the engine's meshes, and the boxes made here, are counter-clockwise seen from
// outside (cross(b - a, c - a) points out), which is what the bake wants of walkable faces; a
// mirroring scale does not flip a collider, as physics uses the absolute scale.
// A snapshot: collect again after the scene's static geometry changes, then bake.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine::nav {

struct NavGeometryFilter {
  std::vector<const GameObject*> excludeObjects;  // with their children
  physics::LayerMask excludeLayers = 0;           // physics::LayerBit(layer) per left-out layer
};

struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;  // three per triangle
  int colliders = 0;         // how many colliders gave triangles
  size_t triangleCount() const { return indices.size() / 3; }
};

NavGeometry CollectNavGeometry(const Scene& scene, const NavGeometryFilter& filter = {});

}  // namespace engine::nav
