#pragma once
// Index arithmetic of the sample lattice and the untouched ground as a function of position.
// Samples sit at origin + index * voxelSize; chunk (cx, cy, cz) owns the samples with indices
// [c * N, c * N + N) on each axis. Indices outside the stored range still have a value: the
// untouched ground, so every reader can look one or two samples past an edge.
#include "engine/terrain/TerrainSettings.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine::terrain {

// A sample: signed distance to the surface, negative inside solid ground, quantised to int8
// over +-kTruncVoxels voxels. Its material byte: texture index in the low 3 bits, kHoleBit set
// where holes were painted (the surface is left open there).
inline constexpr float kTruncVoxels = 2.0f;
inline constexpr std::uint8_t kHoleBit = 0x80;
inline constexpr std::uint8_t kTextureMask = 0x07;

struct ChunkCoord {
  int x = 0, y = 0, z = 0;
  friend bool operator==(const ChunkCoord&, const ChunkCoord&) = default;
};

struct SampleIndex {
  int x = 0, y = 0, z = 0;
};

class TerrainGrid {
 public:
  explicit TerrainGrid(const TerrainSettings& s);

  const TerrainSettings& Settings() const { return s_; }
  int N() const { return n_; }
  int ChunkSamples() const { return n_ * n_ * n_; }
  // Samples per axis inside the volume (indices 0 .. count-1).
  const int* SampleCount() const { return samples_; }
  const int* ChunkCount() const { return chunks_; }
  int TotalChunks() const { return chunks_[0] * chunks_[1] * chunks_[2]; }
  float Voxel() const { return s_.voxelSize; }
  // Quantised units per world unit of distance.
  float Scale() const { return scale_; }

  bool ValidChunk(ChunkCoord c) const {
    return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < chunks_[0] && c.y < chunks_[1] && c.z < chunks_[2];
  }
  int ChunkIndex(ChunkCoord c) const { return c.x + chunks_[0] * (c.y + chunks_[1] * c.z); }
  ChunkCoord ChunkAt(int index) const {
    return {index % chunks_[0], (index / chunks_[0]) % chunks_[1], index / (chunks_[0] * chunks_[1])};
  }
  glm::vec3 SamplePos(int i, int j, int k) const {
    return s_.origin + glm::vec3(float(i), float(j), float(k)) * s_.voxelSize;
  }
  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  static std::int8_t Quantise(float q) {
    return static_cast<std::int8_t>(q >= 127.f ? 127 : q <= -127.f ? -127 : int(q + (q >= 0 ? 0.5f : -0.5f)));
  }

  // The untouched ground. Density depends on height only; the material also on whether the
  // sample lies in the cell block's floor slab.
  std::int8_t GroundDensity(int j) const { return groundDensity_[Clamp(j, 1)]; }
  std::uint8_t GroundMaterial(int i, int j, int k) const {
    return InFloorSlab(i, j, k) ? s_.hardFloorMaterial : groundMaterial_[Clamp(j, 1)];
  }
  // Writes `count` ground samples of row (j, k) starting at column i (densities to `d`,
  // materials to `m`; either may be null).
  void FillGroundRow(int i, int j, int k, int count, std::int8_t* d, std::uint8_t* m) const;

  // Immune() for `count` samples of row (j, k) from column i, as 0 / 1 bytes.
  void ImmuneRow(int i, int j, int k, int count, std::uint8_t* out) const;

  // A sample no brush may change: the volume's outermost layer and beyond, and the floor slab.
  bool Immune(int i, int j, int k) const {
    if (i <= 0 || j <= 0 || k <= 0 || i >= samples_[0] - 1 || j >= samples_[1] - 1 || k >= samples_[2] - 1)
      return true;
    return InFloorSlab(i, j, k);
  }

 private:
  bool InShaft(int i, int k) const { return inShaftX_[Clamp(i, 0)] && inShaftZ_[Clamp(k, 2)]; }
  bool InFloorSlab(int i, int j, int k) const { return aboveFloor_[Clamp(j, 1)] && !InShaft(i, k); }
  // Tables cover indices -kPad .. count + kPad; anything further is clamped to the ends.
  int Clamp(int v, int axis) const {
    int t = v + kPad;
    int hi = tableLen_[axis] - 1;
    return t < 0 ? 0 : t > hi ? hi : t;
  }
  static constexpr int kPad = 4;

  TerrainSettings s_;
  int n_;
  int samples_[3];
  int chunks_[3];
  int tableLen_[3];
  float scale_;
  std::vector<std::int8_t> groundDensity_;
  std::vector<std::uint8_t> groundMaterial_;
  std::vector<std::uint8_t> aboveFloor_, inShaftX_, inShaftZ_;  // flags as bytes: read per row
};

}  // namespace engine::terrain
