#pragma once
// Plain values of the navigation layer: how a mesh is baked, and what queries answer.
#include <glm/vec3.hpp>

#include <vector>

namespace engine::nav {

// A doorway as the bake sees it: a world-space box around the floor of the opening (reach a
// little below the floor and well above it, and a little beyond the door leaf on both sides,
// so every walkable cell that links the two sides lies inside). The bake makes the floor
// inside its own polygons, which NavMesh::SetDoorOpen then lets through or shuts off.
struct NavDoorVolume {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  bool open = true;  // its state after the first bake; a re-bake keeps the state it had
  // A doorway only the player passes (his own cell's): the agents never plan through it, open
  // or shut, while the mesh's own queries (FindPath, ...) follow its state like any door's.
  bool charactersNever = false;
};

// Sizes in metres, angles in degrees. The agent values shape the mesh: it keeps `agentRadius`
// away from walls, needs `agentHeight` of headroom, steps up at most `agentMaxClimb` and walks
// slopes up to `agentMaxSlope`. The cell values trade bake time and memory for detail.
struct NavBakeSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.f;
  float regionMinSize = 8;  // cells per side: smaller islands are dropped
  float regionMergeSize = 20;
  float edgeMaxLen = 12.f;
  float edgeMaxError = 1.3f;
  int vertsPerPoly = 6;
  float detailSampleDist = 6.f;
  float detailSampleMaxError = 1.f;
  // Index i is door i of NavMesh::SetDoorOpen. At most kMaxNavDoors; later ones are ignored.
  std::vector<NavDoorVolume> doors;
};

inline constexpr int kMaxNavDoors = 62;  // Recast's area ids, less "walkable" and "none"

enum class NavPathStatus {
  Complete,  // reaches the (snapped) destination
  Partial,   // ends at the reachable point closest to it
  Invalid,   // no path: an end is off the mesh, or nothing is baked
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<glm::vec3> corners;  // start, turning points, end
  float Length() const;
};

struct NavRaycastHit {
  bool hit = false;         // an edge of the mesh stopped the ray before its end
  glm::vec3 position{0.f};  // where it stopped (the end when nothing was hit)
  glm::vec3 normal{0.f};    // of the edge hit
  float distance = 0;
};

}  // namespace engine::nav
