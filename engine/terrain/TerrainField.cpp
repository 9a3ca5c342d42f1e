/*
 * Keeps the terrain's samples in one buffer per chunk, where a null slot stands for untouched
 * ground that is computed from the grid on demand. Point reads and box copies look up the slot and
 * fall back to the grid when it is null or the chunk lies outside the volume. Ray queries march
 * over DistanceAt, which interpolates eight Density reads. Chunks that need a new mesh pass
 * through a queue paired with one flag per chunk, filled by the marking methods and drained by
 * TakeDirtyChunks.
 */
#include "engine/terrain/TerrainField.h"

#include "engine/terrain/ByteRuns.h"
#include "engine/terrain/ChunkFile.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::terrain {

namespace {
// Bounds the memory held by released buffers: with N = 16 a buffer takes 2 * 4096 bytes, so at
// most 128 KiB stays in reserve.
constexpr std::size_t kMaxSpareChunks = 16;
}

TerrainField::TerrainField(const TerrainSettings& settings)
    : grid_(settings), codec_(std::make_unique<ChunkCodec>()) {
  const int total = grid_.TotalChunks();
  chunks_.resize(total);
  unsaved_.assign(total, 0);
  dirtyFlag_.assign(total, 0);
  // The untouched ground has a surface too: every chunk it crosses needs its first mesh.
  const int n = grid_.N();
  const int* cc = grid_.ChunkCount();
  for (int cy = 0; cy < cc[1]; ++cy) {
    bool solid = false, air = false;
    // Ground density depends on height alone, so one column decides for a whole layer of chunks.
    // The range runs to cy * n + n + 1 because a chunk's mesh reads that far past its own samples.
    // A density of exactly 0 counts as air.
    for (int j = cy * n; j <= cy * n + n + 1; ++j) (grid_.GroundDensity(j) < 0 ? solid : air) = true;
    if (!(solid && air)) continue;
    for (int cz = 0; cz < cc[2]; ++cz)
      for (int cx = 0; cx < cc[0]; ++cx) MarkChunkDirty(grid_.ChunkIndex({cx, cy, cz}));
  }
}

TerrainField::~TerrainField() = default;

// Gives a chunk its own buffer before it is written to. The buffer starts as a full copy of the
// ground, so samples an edit doesn't touch still read as before.
std::uint8_t* TerrainField::EnsureChunk(int index) {
  if (chunks_[index]) return chunks_[index].get();
  const int samples = grid_.ChunkSamples();
  if (!spare_.empty()) {
    chunks_[index] = std::move(spare_.back());
    spare_.pop_back();
  } else {
    chunks_[index] = std::make_unique<std::uint8_t[]>(std::size_t(samples) * 2);
  }
  // Needed for both sources: a spare buffer still holds the samples of the chunk that released it.
  FillGround(index, chunks_[index].get());
  ++liveChunks_;
  return chunks_[index].get();
}

// Turns a chunk back into computed ground and drops its samples. The unsaved and dirty flags are
// left as they are, so a caller that needs them changed must do it.
void TerrainField::ReleaseChunk(int index) {
  if (!chunks_[index]) return;
  if (spare_.size() < kMaxSpareChunks) spare_.push_back(std::move(chunks_[index]));
  // Frees the buffer when the spare list was full; after a move the slot is already null and this
  // does nothing.
  chunks_[index].reset();
  --liveChunks_;
}

void TerrainField::FillGround(int index, std::uint8_t* data) const {
  const int n = grid_.N();
  const ChunkCoord c = grid_.ChunkAt(index);
  auto* d = reinterpret_cast<std::int8_t*>(data);
  std::uint8_t* m = data + grid_.ChunkSamples();
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y) {
      const int row = n * (y + n * z);
      // The grid takes global sample indices, hence the chunk's corner c * n is added on each
      // axis.
      grid_.FillGroundRow(c.x * n, c.y * n + y, c.z * n + z, n, d + row, m + row);
    }
}

// Compares row by row with freshly computed ground and stops at the first difference. A chunk
// without a buffer is ground by definition.
bool TerrainField::ChunkIsGround(int index) const {
  const std::uint8_t* data = chunks_[index].get();
  if (!data) return true;
  const int n = grid_.N();
  const ChunkCoord c = grid_.ChunkAt(index);
  // One row fits because the grid clamps chunkVoxels to at most 64.
  std::int8_t d[64];
  std::uint8_t m[64];
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y) {
      const int row = n * (y + n * z);
      grid_.FillGroundRow(c.x * n, c.y * n + y, c.z * n + z, n, d, m);
      if (std::memcmp(data + row, d, n) != 0) return false;
      if (std::memcmp(data + grid_.ChunkSamples() + row, m, n) != 0) return false;
    }
  return true;
}

bool TerrainField::HasChunk(ChunkCoord c) const {
  return grid_.ValidChunk(c) && chunks_[grid_.ChunkIndex(c)] != nullptr;
}

std::size_t TerrainField::MemoryBytes() const {
  const std::size_t chunkBytes = std::size_t(grid_.ChunkSamples()) * 2;
  // Vectors count by capacity; a deque has no capacity to ask for, so the dirty list counts by its
  // entries.
  return (liveChunks_ + spare_.size()) * chunkBytes + chunks_.capacity() * sizeof(chunks_[0]) +
         unsaved_.capacity() + dirtyFlag_.capacity() + dirtyList_.size() * sizeof(ChunkCoord) +
         (oldD_.capacity() + newD_.capacity() + oldM_.capacity() + newM_.capacity());
}

std::size_t TerrainField::UnsavedChunkCount() const {
  return std::size_t(std::count(unsaved_.begin(), unsaved_.end(), std::uint8_t(1)));
}

std::int8_t TerrainField::Density(int i, int j, int k) const {
  const int n = grid_.N();
  // Rounding must go down, not toward zero: with n = 16, index -1 gives chunk -1, which is invalid
  // and reads as ground. Plain division would give chunk 0 and a local offset of -1.
  const ChunkCoord c{TerrainGrid::FloorDiv(i, n), TerrainGrid::FloorDiv(j, n), TerrainGrid::FloorDiv(k, n)};
  if (grid_.ValidChunk(c)) {
    if (const std::uint8_t* data = chunks_[grid_.ChunkIndex(c)].get())
      return std::int8_t(data[(i - c.x * n) + n * ((j - c.y * n) + n * (k - c.z * n))]);
  }
  return grid_.GroundDensity(j);
}

std::uint8_t TerrainField::Material(int i, int j, int k) const {
  const int n = grid_.N();
  const ChunkCoord c{TerrainGrid::FloorDiv(i, n), TerrainGrid::FloorDiv(j, n), TerrainGrid::FloorDiv(k, n)};
  if (grid_.ValidChunk(c)) {
    if (const std::uint8_t* data = chunks_[grid_.ChunkIndex(c)].get())
      return data[grid_.ChunkSamples() + (i - c.x * n) + n * ((j - c.y * n) + n * (k - c.z * n))];
  }
  return grid_.GroundMaterial(i, j, k);
}

void TerrainField::GatherBox(SampleIndex s, int dx, int dy, int dz, std::int8_t* density,
                             std::uint8_t* material) const {
  const int n = grid_.N();
  const int samples = grid_.ChunkSamples();
  // One chunk's part of the box at a time, so each chunk is looked up once, not once per row.
  for (int z0 = 0; z0 < dz;) {
    // Each step ends at a chunk border or at the end of the box. With n = 16, s.z = 14 and dz = 5,
    // the first step takes 2 layers from chunk 0 at lz = 14, the second takes 3 from chunk 1 at lz
    // = 0.
    const int cz = TerrainGrid::FloorDiv(s.z + z0, n), lz = s.z + z0 - cz * n, nz = std::min(n - lz, dz - z0);
    for (int y0 = 0; y0 < dy;) {
      const int cy = TerrainGrid::FloorDiv(s.y + y0, n), ly = s.y + y0 - cy * n, ny = std::min(n - ly, dy - y0);
      for (int x0 = 0; x0 < dx;) {
        const int cx = TerrainGrid::FloorDiv(s.x + x0, n), lx = s.x + x0 - cx * n, nx = std::min(n - lx, dx - x0);
        const ChunkCoord c{cx, cy, cz};
        const std::uint8_t* data = grid_.ValidChunk(c) ? chunks_[grid_.ChunkIndex(c)].get() : nullptr;
        // The two offsets use different strides: the destination is packed by dx and dy, the
        // source by n.
        const std::size_t to = std::size_t(x0) + std::size_t(dx) * (std::size_t(y0) + std::size_t(dy) * z0);
        const std::size_t from = std::size_t(lx) + std::size_t(n) * (std::size_t(ly) + std::size_t(n) * lz);
        auto copy = [&](std::uint8_t* dst, const std::uint8_t* src) {
          for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
              CopyRun(dst + std::size_t(dx) * (std::size_t(y) + std::size_t(dy) * z),
                      src + std::size_t(n) * (std::size_t(y) + std::size_t(n) * z), nx);
        };
        if (data && density) copy(reinterpret_cast<std::uint8_t*>(density) + to, data + from);
        if (data && material) copy(material + to, data + samples + from);
        // Covers untouched chunks and those outside the volume alike, so the whole box is filled
        // in whichever halves were asked for.
        if (!data)
          for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y) {
              const std::size_t row = to + std::size_t(dx) * (std::size_t(y) + std::size_t(dy) * z);
              grid_.FillGroundRow(s.x + x0, s.y + y0 + y, s.z + z0 + z, nx, density ? density + row : nullptr,
                                  material ? material + row : nullptr);
            }
        x0 += nx;
      }
      y0 += ny;
    }
    z0 += nz;
  }
}

float TerrainField::DistanceAt(glm::vec3 p) const {
  // A non-finite position reads as the farthest air value, since converting it to int would be
  // undefined.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return kTruncVoxels * grid_.Voxel();
  // Far outside the lattice every sample is ground anyway; clamping keeps the indices in int.
  const int* sc = grid_.SampleCount();
  const glm::vec3 f = glm::clamp((p - grid_.Settings().origin) / grid_.Voxel(), glm::vec3(-8.0f),
                                 glm::vec3(float(sc[0] + 8), float(sc[1] + 8), float(sc[2] + 8)));
  const glm::vec3 fl = glm::floor(f);
  const int i = int(fl.x), j = int(fl.y), k = int(fl.z);
  const glm::vec3 t = f - fl;
  float c[8];
  // Bit 0 of n steps in x, bit 1 in y and bit 2 in z, so c[5] is the corner (i + 1, j, k + 1).
  for (int n = 0; n < 8; ++n) c[n] = Density(i + (n & 1), j + ((n >> 1) & 1), k + ((n >> 2) & 1));
  const float x00 = c[0] + (c[1] - c[0]) * t.x, x10 = c[2] + (c[3] - c[2]) * t.x;
  const float x01 = c[4] + (c[5] - c[4]) * t.x, x11 = c[6] + (c[7] - c[6]) * t.x;
  const float y0 = x00 + (x10 - x00) * t.y, y1 = x01 + (x11 - x01) * t.y;
  // Back to world units. With a voxel of 0.25 the scale is 254, so a saturated 127 gives 0.5, two
  // voxels; greater distances can't be told apart.
  return (y0 + (y1 - y0) * t.z) / grid_.Scale();
}

std::optional<RayHit> TerrainField::Raycast(glm::vec3 origin, glm::vec3 dir, float maxDist) const {
  const float len = glm::length(dir);
  // Written as negated comparisons so that NaN is rejected too.
  if (!(len > 1e-8f) || !std::isfinite(len) || !(maxDist > 0.0f)) return std::nullopt;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return std::nullopt;
  dir /= len;
  // Clip to the stored lattice so the march never wanders through the endless ground outside.
  const glm::vec3 lo = grid_.Settings().origin;
  const int* sc = grid_.SampleCount();
  const glm::vec3 hi = lo + glm::vec3(float(sc[0] - 1), float(sc[1] - 1), float(sc[2] - 1)) * grid_.Voxel();
  float t0 = 0.0f, t1 = std::min(maxDist, 1e6f);
  for (int a = 0; a < 3; ++a) {
    // A ray almost parallel to this pair of faces never crosses them usefully, so it either lies
    // between them for its whole length or misses the volume.
    if (std::fabs(dir[a]) < 1e-12f) {
      if (origin[a] < lo[a] || origin[a] > hi[a]) return std::nullopt;
      continue;
    }
    float ta = (lo[a] - origin[a]) / dir[a], tb = (hi[a] - origin[a]) / dir[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return std::nullopt;

  // Half a voxel is both the march step and the offset for the normal's central differences.
  const float h = grid_.Voxel() * 0.5f;
  auto normalAt = [&](glm::vec3 p) {
    glm::vec3 g(DistanceAt(p + glm::vec3(h, 0, 0)) - DistanceAt(p - glm::vec3(h, 0, 0)),
                DistanceAt(p + glm::vec3(0, h, 0)) - DistanceAt(p - glm::vec3(0, h, 0)),
                DistanceAt(p + glm::vec3(0, 0, h)) - DistanceAt(p - glm::vec3(0, 0, h)));
    const float gl = glm::length(g);
    // Deep inside the ground all samples saturate and the gradient vanishes; the normal then faces
    // back along the ray.
    return gl > 1e-9f ? g / gl : -dir;
  };
  float t = t0;
  // A ray that starts in solid ground, or enters the volume through it, hits at once at t0.
  if (DistanceAt(origin + dir * t) < 0.0f) {
    const glm::vec3 p = origin + dir * t;
    return RayHit{p, normalAt(p), t};
  }
  while (t < t1) {
    const float tn = std::min(t + h, t1);
    if (DistanceAt(origin + dir * tn) < 0.0f) {
      // Bisection keeps a in air and b in solid. Twelve halvings narrow a 0.125 step to about
      // 0.00003, and returning b puts the point on the solid side.
      float a = t, b = tn;
      for (int it = 0; it < 12; ++it) {
        const float m = 0.5f * (a + b);
        (DistanceAt(origin + dir * m) < 0.0f ? b : a) = m;
      }
      const glm::vec3 p = origin + dir * b;
      return RayHit{p, normalAt(p), b};
    }
    t = tn;
  }
  return std::nullopt;
}

// The flag keeps a chunk from being queued twice, however many edits touch it before the list is
// drained.
void TerrainField::MarkChunkDirty(int index) {
  if (dirtyFlag_[index]) return;
  dirtyFlag_[index] = 1;
  dirtyList_.push_back(grid_.ChunkAt(index));
}

void TerrainField::MarkMeshDirty(SampleIndex lo, SampleIndex hi) {
  // A chunk's mesh reads samples [c*N, c*N + N + 1] on each axis.
  const int n = grid_.N();
  const int* cc = grid_.ChunkCount();
  // Sample s is read by chunks FloorDiv(s - 2, n) to FloorDiv(s, n). With n = 16, sample 17
  // belongs to chunk 1 but is also the last one chunk 0 reads, so both are marked; sample 18 marks
  // chunk 1 alone.
  const int x0 = std::max(0, TerrainGrid::FloorDiv(lo.x - 2, n)), x1 = std::min(cc[0] - 1, TerrainGrid::FloorDiv(hi.x, n));
  const int y0 = std::max(0, TerrainGrid::FloorDiv(lo.y - 2, n)), y1 = std::min(cc[1] - 1, TerrainGrid::FloorDiv(hi.y, n));
  const int z0 = std::max(0, TerrainGrid::FloorDiv(lo.z - 2, n)), z1 = std::min(cc[2] - 1, TerrainGrid::FloorDiv(hi.z, n));
  for (int z = z0; z <= z1; ++z)
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) MarkChunkDirty(grid_.ChunkIndex({x, y, z}));
}

void TerrainField::TakeDirtyChunks(std::vector<ChunkCoord>& out, std::size_t max) {
  while (max-- > 0 && !dirtyList_.empty()) {
    const ChunkCoord c = dirtyList_.front();
    dirtyList_.pop_front();
    // Cleared on handing out, so a later edit queues the chunk again. Results are appended to
    // whatever out already holds.
    dirtyFlag_[grid_.ChunkIndex(c)] = 0;
    out.push_back(c);
  }
}

}  // namespace engine::terrain
