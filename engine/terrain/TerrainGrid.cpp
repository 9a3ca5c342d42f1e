/*
 * Sanitises the settings, derives the lattice dimensions and tabulates the untouched ground per
 * axis. Height tables hold density, layer material and the slab flag, while two more tables mark
 * the shaft's x and z ranges. The row functions combine these lookups, so they do no
 * floating-point work per sample.
 */
#include "engine/terrain/TerrainGrid.h"

#include "engine/terrain/ByteRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::terrain {

TerrainGrid::TerrainGrid(const TerrainSettings& s) : s_(s) {
  // Broken settings must not turn into huge or empty allocations: fall back to sane minimums.
  if (!(s_.voxelSize > 0.0f) || !std::isfinite(s_.voxelSize)) s_.voxelSize = 0.25f;
  // The upper limit is relied on elsewhere: TerrainField compares rows in 64-sample stack buffers.
  s_.chunkVoxels = std::clamp(s_.chunkVoxels, 4, 64);
  s_.layerCount = std::clamp(s_.layerCount, 0, TerrainSettings::kMaxLayers);
  n_ = s_.chunkVoxels;
  scale_ = 127.0f / (kTruncVoxels * s_.voxelSize);
  for (int a = 0; a < 3; ++a) {
    float extent = std::max(s_.size[a], s_.voxelSize * 2.0f);
    // A size of 10 with voxels of 0.25 gives 41 samples, thus 40 cells, which round up to 3 chunks
    // of 16.
    samples_[a] = std::min(int(std::lround(extent / s_.voxelSize)) + 1, 4096);
    // Chunks cover the cells 0 .. samples-2; the last sample is the immune skin.
    chunks_[a] = (samples_[a] - 1 + n_ - 1) / n_;
    tableLen_[a] = chunks_[a] * n_ + 2 * kPad + 4;
  }
  groundDensity_.resize(tableLen_[1]);
  groundMaterial_.resize(tableLen_[1]);
  aboveFloor_.resize(tableLen_[1]);
  for (int t = 0; t < tableLen_[1]; ++t) {
    float y = s_.origin.y + float(t - kPad) * s_.voxelSize;
    groundDensity_[t] = Quantise((y - s_.groundSurfaceY) * scale_);
    float depth = s_.groundSurfaceY - y;
    std::uint8_t mat = s_.layerCount > 0 ? s_.layers[0].material : 0;
    // The last layer whose depth is reached wins, so layers must be listed from shallow to deep.
    for (int l = 0; l < s_.layerCount; ++l)
      if (depth >= s_.layers[l].depth) mat = s_.layers[l].material;
    groundMaterial_[t] = mat & kTextureMask;
    aboveFloor_[t] = y > s_.hardFloorY;
  }
  s_.hardFloorMaterial &= kTextureMask;
  inShaftX_.resize(tableLen_[0]);
  inShaftZ_.resize(tableLen_[2]);
  for (int t = 0; t < tableLen_[0]; ++t) {
    float x = s_.origin.x + float(t - kPad) * s_.voxelSize;
    inShaftX_[t] = x >= s_.shaftMin.x && x <= s_.shaftMax.x;
  }
  for (int t = 0; t < tableLen_[2]; ++t) {
    float z = s_.origin.z + float(t - kPad) * s_.voxelSize;
    // The shaft bounds are two-dimensional: their y component is compared with world z.
    inShaftZ_[t] = z >= s_.shaftMin.y && z <= s_.shaftMax.y;
  }
}

void TerrainGrid::FillGroundRow(int i, int j, int k, int count, std::int8_t* d, std::uint8_t* m) const {
  std::int8_t gd = GroundDensity(j);
  std::uint8_t gm = groundMaterial_[Clamp(j, 1)];
  bool slab = aboveFloor_[Clamp(j, 1)];
  bool shaftZ = inShaftZ_[Clamp(k, 2)];
  if (d) FillRun(reinterpret_cast<std::uint8_t*>(d), std::uint8_t(gd), count);
  if (!m) return;
  // Below the slab the material is uniform along the row, so the per-sample shaft test is skipped.
  if (!slab) {
    FillRun(m, gm, count);
    return;
  }
  for (int x = 0; x < count; ++x) {
    m[x] = (slab && !(shaftZ && inShaftX_[Clamp(i + x, 0)])) ? s_.hardFloorMaterial : gm;
  }
}

void TerrainGrid::ImmuneRow(int i, int j, int k, int count, std::uint8_t* out) const {
  // On an outer layer in y or z the whole row is immune, whatever its x.
  if (j <= 0 || k <= 0 || j >= samples_[1] - 1 || k >= samples_[2] - 1) {
    std::memset(out, 1, std::size_t(count));
    return;
  }
  const bool slab = aboveFloor_[Clamp(j, 1)];
  const bool shaftZ = inShaftZ_[Clamp(k, 2)];
  for (int x = 0; x < count; ++x) {
    const int ix = i + x;
    out[x] = std::uint8_t(ix <= 0 || ix >= samples_[0] - 1 || (slab && !(shaftZ && inShaftX_[Clamp(ix, 0)])));
  }
}

}  // namespace engine::terrain
