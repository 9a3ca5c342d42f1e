#pragma once
// Helpers shared by the terrain tests: whole-field snapshots and shorthand edits.
#include "engine/terrain/Terrain.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace terrain_test {

using namespace engine::terrain;

struct Snapshot {
  std::vector<std::int8_t> density;
  std::vector<std::uint8_t> material;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot(const TerrainField& f) {
  const int* sc = f.Grid().SampleCount();
  Snapshot s;
  s.density.resize(std::size_t(sc[0]) * sc[1] * sc[2]);
  s.material.resize(s.density.size());
  f.GatherBox({0, 0, 0}, sc[0], sc[1], sc[2], s.density.data(), s.material.data());
  return s;
}

inline TerrainEdit Edit(EditAction action, glm::vec3 at, float size, BrushShape brush = BrushShape::sphere,
                        int texture = 2, float opacity = 1.0f) {
  TerrainEdit e;
  e.position = at;
  e.action = action;
  e.size = size;
  e.brush = brush;
  e.textureIndex = texture;
  e.opacity = opacity;
  return e;
}

// Height of the ground under (x, z), found by a ray straight down from above the volume.
inline float GroundHeight(const TerrainField& f, float x, float z) {
  auto hit = f.Raycast({x, 10.0f, z}, {0, -1, 0}, 100.0f);
  return hit ? hit->point.y : -1e9f;
}

// Index of the sample nearest to a world point.
inline SampleIndex NearestSample(const TerrainField& f, glm::vec3 p) {
  const glm::vec3 q = (p - f.Settings().origin) / f.Grid().Voxel();
  return {int(std::lround(q.x)), int(std::lround(q.y)), int(std::lround(q.z))};
}

}  // namespace terrain_test
