/*
 * Keeps one mesh per chunk and works out which of them really changed. Update takes dirty chunks
 * from the field, meshes each into a shared scratch buffer and stores the result only if it
 * differs from the mesh already held. The chunks replaced this way collect until TakeChangedChunks
 * hands them over and empties the list.
 */
#include "engine/terrain/TerrainMeshes.h"

#include "engine/terrain/TerrainField.h"

#include <algorithm>
#include <cstring>

namespace engine::terrain {

namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // Empty vectors may have a null data(), which memcmp must not be given even for zero bytes.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMesh(const ChunkMesh& a, const ChunkMesh& b) {
  return SameBytes(a.indices, b.indices) && SameBytes(a.positions, b.positions) &&
         SameBytes(a.normals, b.normals) && SameBytes(a.materials, b.materials);
}

}  // namespace

TerrainMeshes::TerrainMeshes(const TerrainField& field)
    : grid_(&field.Grid()), meshes_(field.Grid().TotalChunks()), changedFlag_(field.Grid().TotalChunks(), 0) {}

std::size_t TerrainMeshes::Update(TerrainField& field, std::size_t maxChunks) {
  work_.clear();
  field.TakeDirtyChunks(work_, maxChunks);
  for (const ChunkCoord c : work_) {
    const int index = grid_->ChunkIndex(c);
    // A strike dirties every chunk that reads a changed sample, yet most of those keep their
    // mesh (only samples away from the surface moved): the glue then keeps their colliders.
    mesher_.MeshChunk(field, c, scratch_);
    if (SameMesh(scratch_, meshes_[index])) continue;
    // Swapping leaves the old mesh's buffers in scratch_, so their capacity can serve the next
    // chunk.
    std::swap(scratch_, meshes_[index]);
    // The flag keeps a chunk remeshed in several Update calls from being listed twice before it is
    // taken.
    if (!changedFlag_[index]) {
      changedFlag_[index] = 1;
      changed_.push_back(c);
    }
  }
  return work_.size();
}

std::vector<ChunkCoord> TerrainMeshes::TakeChangedChunks() {
  for (const ChunkCoord c : changed_) changedFlag_[grid_->ChunkIndex(c)] = 0;
  std::vector<ChunkCoord> out;
  out.swap(changed_);
  return out;
}

const ChunkMesh& TerrainMeshes::Mesh(ChunkCoord c) const {
  // The reference points into meshes_, so a later Update can change what it shows.
  return grid_->ValidChunk(c) ? meshes_[grid_->ChunkIndex(c)] : empty_;
}

std::size_t TerrainMeshes::NonEmptyCount() const {
  return std::size_t(std::count_if(meshes_.begin(), meshes_.end(), [](const ChunkMesh& m) { return !m.Empty(); }));
}

}  // namespace engine::terrain
