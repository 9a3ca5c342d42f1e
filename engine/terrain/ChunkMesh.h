#pragma once
// The triangles of one chunk in world coordinates, as flat arrays: positions and normals are
// tightly packed float triples (stride 12), indices are 32-bit triangle lists, so a renderer's
// vertex buffers and a physics triangle mesh can take them without conversion.
#include "engine/terrain/TerrainGrid.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine::terrain {

// Weights of the 8 textures at a vertex, 0..255 each, summing to 255.
struct MaterialWeights {
  std::uint8_t w[8] = {};
};

struct ChunkMesh {
  ChunkCoord coord;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // unit length, pointing out of the ground into the air
  std::vector<MaterialWeights> materials;
  std::vector<std::uint32_t> indices;  // counter-clockwise seen from the air

  bool Empty() const { return indices.empty(); }
  void Clear() {
    positions.clear();
    normals.clear();
    materials.clear();
    indices.clear();
  }
};

}  // namespace engine::terrain
