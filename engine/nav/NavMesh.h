#pragma once
// A navigation mesh baked from static triangles, and the queries on it. One solid tile covers
// the whole geometry (a cell block fits well within it). Queries snap their points to the
// nearest polygon within `snapExtents` (half sizes of a box around the point).
//
// Doors: each NavBakeSettings::doors volume becomes polygons of its own. A closed door's
// polygons are left out of every query here and of the crowd's paths, as if the doorway were
// a wall; opening it lets them through again. Door states live in the NavMesh, not in the
// baked data: a re-bake keeps them by index (a door new to the settings starts as its `open`
// says), Clear() forgets them. Agents react through NavWorld (see NavWorld::SetDoorOpen).
#include "engine/nav/NavTypes.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <span>
#include <vector>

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

  // Replaces any earlier mesh (door states are kept, see above). `indices` holds three per
  // triangle, counter-clockwise seen from above for walkable faces: cross(b - a, c - a) points
  // up (the winding decides which side is the top). Bad input
  // (NaN vertices, indices out of range, a count not a multiple of three, nothing walkable) is
  // logged and leaves no mesh; returns whether a mesh was made.
  bool Bake(std::span<const glm::vec3> vertices, std::span<const int> indices,
            const NavBakeSettings& settings = {});
  // Drops the mesh and the door states.
  void Clear();
  bool baked() const;
  const NavBakeSettings& settings() const { return settings_; }
  int polygonCount() const;

  glm::vec3 snapExtents{2.f, 4.f, 2.f};

  // The doors of the last bake (NavBakeSettings::doors, index for index), baked or not.
  int doorCount() const { return static_cast<int>(doorOpen_.size()); }
  // False, with a warning, for an index that is not a door; else true, also when the door
  // already was in that state. Takes effect for the next query and crowd step.
  bool SetDoorOpen(int door, bool open);
  // False for an index that is not a door.
  bool IsDoorOpen(int door) const;
  // Polygons the door's volume made (0: it covers no walkable floor; the bake warned).
  int doorPolygonCount(int door) const;
  // Grows by one whenever a door changes state or the mesh is baked.
  unsigned doorVersion() const { return doorVersion_; }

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
  const dtQueryFilter& agentFilter() const;  // filter() less the doorways only the player passes

 private:
  struct Impl;
  void ApplyDoorFlags(int door);

  std::unique_ptr<Impl> impl_;
  NavBakeSettings settings_;
  std::vector<bool> doorOpen_;
  unsigned doorVersion_ = 0;
};

}  // namespace engine::nav
