#pragma once
// The shape of the diggable volume and of the ground it holds before anyone digs. Plain values,
// copied into the field at construction; changing them later needs a new field.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace engine::terrain {

// One band of rock below the surface: from `depth` world units under the ground surface down
// to the next band's depth, the untouched ground shows texture `material` (0..7).
struct RockLayer {
  float depth = 0;
  std::uint8_t material = 0;
};

struct TerrainSettings {
  // The volume: the minimum corner and the extent in world units. Nothing outside it is ever
  // edited, and its outermost layer of samples keeps the untouched ground so that digging
  // cannot open a hole through the volume's sides or bottom.
  glm::vec3 origin{-12.0f, -40.5f, -12.0f};
  glm::vec3 size{24.0f, 42.5f, 24.0f};
  // Edge of one voxel. The mesher and the brushes assume it is the same on all three axes.
  float voxelSize = 0.25f;
  // Voxels along each edge of a chunk: the unit of memory, meshing, dirtiness and files.
  int chunkVoxels = 16;
  // Height of the untouched ground: solid below, air above.
  float groundSurfaceY = 0.0f;
  // The cell block's floor: outside `shaftMin..shaftMax` (an XZ rectangle) nothing above this
  // height can be changed by any brush, so the floor only opens over the shaft.
  float hardFloorY = -0.5f;
  glm::vec2 shaftMin{-1.5f, -1.5f};
  glm::vec2 shaftMax{1.5f, 1.5f};
  std::uint8_t hardFloorMaterial = 7;
  // Untouched ground's textures by depth, in increasing depth; the first band should start at 0.
  static constexpr int kMaxLayers = 8;
  std::array<RockLayer, kMaxLayers> layers{{{0.0f, 0}, {4.0f, 1}, {12.0f, 3}, {24.0f, 4}}};
  int layerCount = 4;
};

}  // namespace engine::terrain
