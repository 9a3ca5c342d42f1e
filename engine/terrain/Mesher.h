#pragma once
// Surface nets over one chunk: a vertex in every cell the surface crosses, placed at the mean
// of its edge crossings, and a quad (two triangles) for every crossed lattice edge. A chunk
// meshes its cells 0..N, one more than it owns, and emits only the edges it owns, so the
// vertices on a shared border are computed from the same samples by both neighbours and
// coincide exactly: no cracks. Normals are the gradient of the cell's trilinear field at the
// vertex; texture weights blend the textures of the cell's solid corners. Scratch buffers live
// in the Mesher and are reused, so a chunk allocates nothing once they have grown; one Mesher
// per thread.
#include "engine/terrain/ChunkMesh.h"

#include <cstdint>
#include <vector>

namespace engine::terrain {

class TerrainField;

class Mesher {
 public:
  // Replaces `out` with the mesh of chunk `c` (empty when the surface does not cross it).
  void MeshChunk(const TerrainField& field, ChunkCoord c, ChunkMesh& out);

  // One bit per sample of a row of the block (a chunk of up to 64 voxels has rows of 66).
  using RowBits = unsigned __int128;

 private:
  std::vector<std::int8_t> d_;
  std::vector<std::uint8_t> m_;
  std::vector<RowBits> solidRows_, holeRows_, vertRows_;
  std::vector<std::int32_t> vert_;  // two slices of cells, z even and odd
};

}  // namespace engine::terrain
