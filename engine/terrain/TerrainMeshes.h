#pragma once
// The current mesh of every chunk, rebuilt only for chunks the field reports dirty.
#include "engine/terrain/ChunkMesh.h"
#include "engine/terrain/Mesher.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace engine::terrain {

class TerrainField;

class TerrainMeshes {
 public:
  explicit TerrainMeshes(const TerrainField& field);

  // Remeshes up to `maxChunks` dirty chunks of `field` (the one given at construction);
  // returns how many were remeshed. The rest stay dirty for the next call.
  std::size_t Update(TerrainField& field, std::size_t maxChunks = std::numeric_limits<std::size_t>::max());

  // Chunks whose mesh changed since the last call, each once, in the order they first changed;
  // the glue replaces exactly these render meshes and colliders. A remeshed chunk whose mesh
  // came out the same is not listed. A chunk whose new mesh is empty is listed too (when it had
  // triangles), so its old mesh can be dropped.
  std::vector<ChunkCoord> TakeChangedChunks();

  const ChunkMesh& Mesh(ChunkCoord c) const;
  // Chunks whose mesh has triangles.
  std::size_t NonEmptyCount() const;

 private:
  const TerrainGrid* grid_;
  Mesher mesher_;
  std::vector<ChunkMesh> meshes_;
  std::vector<std::uint8_t> changedFlag_;
  std::vector<ChunkCoord> changed_;
  std::vector<ChunkCoord> work_;
  ChunkMesh empty_;
  ChunkMesh scratch_;  // the new mesh, kept only when it differs from the chunk's current one
};

}  // namespace engine::terrain
