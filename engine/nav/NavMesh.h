#pragma once
// A navigation mesh baked from static triangles, and the queries on it. One solid tile covers
// the whole geometry (a cell block fits well within it). Queries snap their points to the
// nearest polygon within `snapExtents` (half sizes of a box around the point).
#include "engine/nav/NavTypes.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <span>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine::nav {

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Replaces any earlier mesh. `indices` holds three per triangle, counter-clockwise seen
  // from above for walkable faces (the winding decides which side is the top). Bad input
  // (NaN vertices, indices out of range, a count not a multiple of three, nothing walkable) is
  // logged and leaves no mesh; returns whether a mesh was made.
  bool Bake(std::span<const glm::vec3> vertices, std::span<const int> indices,
            const NavBakeSettings& settings = {});
  void Clear();
  bool baked() const;
  const NavBakeSettings& settings() const { return settings_; }
  int polygonCount() const;

  glm::vec3 snapExtents{2.f, 4.f, 2.f};

  // The closest point of the mesh within `maxDistance`, if any.
  std::optional<glm::vec3> FindNearestPoint(const glm::vec3& p, float maxDistance = 2.f) const;
  NavPath FindPath(const glm::vec3& from, const glm::vec3& to) const;
  // Walks from `from` (snapped) toward `to` along the surface; stops at the first edge.
  // From a point off the mesh: a hit at `from`.
  NavRaycastHit Raycast(const glm::vec3& from, const glm::vec3& to) const;

  // For the crowd and agents of this module.
  dtNavMesh* detourMesh() const;
  dtNavMeshQuery* query() const;
  const dtQueryFilter& filter() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  NavBakeSettings settings_;
};

}  // namespace engine::nav
