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

 private:
  struct Block;
  // The walk over the cells on bit rows of type Row: one word for chunks of up to 61 voxels,
  // two for the largest (rows of up to 66 samples).
  template <class Row>
  void Walk(const TerrainField& field, const Block& b, ChunkMesh& out);

  std::vector<std::int8_t> d_;
  std::vector<std::uint8_t> m_;
  // One bit per sample (solid, hole) or cell (has a vertex) of a row of x, one or two words.
  std::vector<std::uint64_t> solidRows_, holeRows_, vertRows_;
  std::vector<std::int32_t> vert_;  // two slices of cells, z even and odd
  // One entry per vertex, in output order: its cell's eight corner densities and materials as
  // bytes (corner k in byte k), and the cell as x | y << 8 | z << 16.
  std::vector<std::uint64_t> corners_, textures_;
  std::vector<std::uint32_t> cells_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine::terrain
