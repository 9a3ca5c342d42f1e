// The fast mesher against a plain one written the obvious way: every cell, every edge, each
// sample read on its own from the field. Both must give the same mesh bit for bit (same
// vertices in the same order, same triangles), on fields carved at random.
#include "tests/engine/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

using namespace terrain_test;

namespace {

ChunkMesh PlainMesh(const TerrainField& f, ChunkCoord c) {
  ChunkMesh out;
  out.coord = c;
  const TerrainGrid& g = f.Grid();
  const int n = g.N();
  const int base[3] = {c.x * n, c.y * n, c.z * n};
  int cellMax[3];
  for (int a = 0; a < 3; ++a) {
    cellMax[a] = std::min(n, g.SampleCount()[a] - 2 - base[a]);
    if (cellMax[a] < 0) return out;
  }
  const int V = n + 1;
  std::vector<std::int32_t> vert(std::size_t(V) * V * V, -1);
  auto cellIndex = [&](int x, int y, int z) { return std::size_t(x) + std::size_t(V) * (y + std::size_t(V) * z); };
  for (int z = 0; z <= cellMax[2]; ++z)
    for (int y = 0; y <= cellMax[1]; ++y)
      for (int x = 0; x <= cellMax[0]; ++x) {
        // Corner k sits at (k & 1, k >> 1 & 1, k >> 2 & 1).
        float cd[8];
        std::uint8_t mat[8];
        int mask = 0;
        bool hole = false;
        for (int k = 0; k < 8; ++k) {
          const int i = base[0] + x + (k & 1), j = base[1] + y + (k >> 1 & 1), l = base[2] + z + (k >> 2 & 1);
          const std::int8_t d = f.Density(i, j, l);
          cd[k] = d;
          mat[k] = f.Material(i, j, l);
          mask |= int(d < 0) << k;
          hole |= (mat[k] & kHoleBit) != 0;
        }
        if (mask == 0 || mask == 255 || hole) continue;

        // The edges in the order their crossings are summed: per q, along x, y, then z.
        float sum[3] = {0, 0, 0};
        int crossed = 0;
        for (int q = 0; q < 4; ++q) {
          const float o1 = float(q & 1), o2 = float(q >> 1);
          const int ends[3][2] = {{q * 2, q * 2 + 1}, {(q & 1) | (q >> 1) << 2, ((q & 1) | (q >> 1) << 2) + 2}, {q, q + 4}};
          const float fixedAt[3][3] = {{0, o1, o2}, {o1, 0, o2}, {o1, o2, 0}};
          for (int axis = 0; axis < 3; ++axis) {
            const int c0 = ends[axis][0], c1 = ends[axis][1];
            if (((mask >> c0) ^ (mask >> c1)) & 1) {
              const float t = cd[c0] / (cd[c0] - cd[c1]);
              for (int a = 0; a < 3; ++a) sum[a] += fixedAt[axis][a] + t * (a == axis ? 1.0f : 0.0f);
              ++crossed;
            }
          }
        }
        const glm::vec3 p = glm::vec3(sum[0], sum[1], sum[2]) * (1.0f / float(crossed));

        const float ax = 1 - p.x, ay = 1 - p.y, az = 1 - p.z;
        const glm::vec3 grad(
            ((cd[1] - cd[0]) * ay + (cd[3] - cd[2]) * p.y) * az + ((cd[5] - cd[4]) * ay + (cd[7] - cd[6]) * p.y) * p.z,
            ((cd[2] - cd[0]) * ax + (cd[3] - cd[1]) * p.x) * az + ((cd[6] - cd[4]) * ax + (cd[7] - cd[5]) * p.x) * p.z,
            ((cd[4] - cd[0]) * ax + (cd[5] - cd[1]) * p.x) * ay + ((cd[6] - cd[2]) * ax + (cd[7] - cd[3]) * p.x) * p.y);
        const float gl2 = glm::dot(grad, grad);

        MaterialWeights mw;
        bool same = true;
        int first = -1;
        for (int k = 0; k < 8; ++k) {
          if (!(mask >> k & 1)) continue;
          const int t = mat[k] & kTextureMask;
          if (first < 0) first = t;
          same = same && t == first;
        }
        if (same) {
          mw.w[first] = 255;
        } else {
          const float wx[2] = {ax, p.x}, wy[2] = {ay, p.y}, wz[2] = {az, p.z};
          float acc[8] = {}, total = 0;
          for (int k = 0; k < 8; ++k) {
            if (!(mask >> k & 1)) continue;
            const float w = wx[k & 1] * wy[k >> 1 & 1] * wz[k >> 2 & 1] + 1e-6f;
            acc[mat[k] & kTextureMask] += w;
            total += w;
          }
          int bytes = 0, top = 0;
          for (int t = 0; t < 8; ++t) {
            mw.w[t] = std::uint8_t(acc[t] * (255.0f / total) + 0.5f);
            bytes += mw.w[t];
            if (acc[t] > acc[top]) top = t;
          }
          mw.w[top] = std::uint8_t(mw.w[top] + (255 - bytes));
        }

        const auto self = std::int32_t(out.positions.size());
        vert[cellIndex(x, y, z)] = self;
        const glm::vec3 cell(float(base[0] + x), float(base[1] + y), float(base[2] + z));
        out.positions.push_back(g.Settings().origin + (cell + p) * g.Voxel());
        out.normals.push_back(gl2 > 1e-12f ? grad * (1.0f / std::sqrt(gl2)) : glm::vec3(0, 1, 0));
        out.materials.push_back(mw);

        // A quad for each crossed edge at the cell's lowest corner that the chunk owns, joining
        // the four cells around it.
        const int at[3] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
          const int u = (a + 1) % 3, v = (a + 2) % 3;
          if (at[a] >= n || at[u] < 1 || at[v] < 1) continue;
          const bool in0 = (mask & 1) != 0, in1 = (mask >> (1 << a) & 1) != 0;
          if (in0 == in1) continue;
          int c0[3] = {x, y, z}, c1[3] = {x, y, z}, c3[3] = {x, y, z};
          --c0[u], --c0[v], --c1[v], --c3[u];
          const std::int32_t q0 = vert[cellIndex(c0[0], c0[1], c0[2])], q1 = vert[cellIndex(c1[0], c1[1], c1[2])],
                             q3 = vert[cellIndex(c3[0], c3[1], c3[2])];
          if (q0 < 0 || q1 < 0 || q3 < 0) continue;
          const std::uint32_t a1 = std::uint32_t(in0 ? q1 : q3), a3 = std::uint32_t(in0 ? q3 : q1);
          for (std::uint32_t i : {std::uint32_t(q0), a1, std::uint32_t(self), std::uint32_t(q0), std::uint32_t(self), a3})
            out.indices.push_back(i);
        }
      }
  return out;
}

template <class T>
std::ptrdiff_t FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return std::ptrdiff_t(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return std::ptrdiff_t(i);
  return -1;
}

struct Case {
  int chunkVoxels;
  float voxelSize;
  float extent;  // of the cube-shaped volume, world units
};

// A small volume with the ground's surface through its middle, carved by edits of every kind,
// shape and texture at random: tunnels, fills, painted patches, holes, smoothed walls.
void CarveAtRandom(TerrainField& f, unsigned seed) {
  std::mt19937 rng(seed);
  const TerrainSettings& s = f.Settings();
  std::uniform_real_distribution<float> at(0.0f, 1.0f), unit(0.0f, 1.0f);
  const EditAction actions[] = {EditAction::dig, EditAction::dig, EditAction::add, EditAction::paint,
                                EditAction::paint_holes, EditAction::smooth};
  for (int i = 0; i < 80; ++i) {
    TerrainEdit e;
    e.position = s.origin + glm::vec3(at(rng), at(rng), at(rng)) * s.size;
    e.action = actions[rng() % std::size(actions)];
    e.brush = BrushShape(rng() % 4);
    e.textureIndex = int(rng() % 8);
    e.opacity = 0.3f + 0.7f * unit(rng);
    e.size = s.voxelSize * (1.0f + 8.0f * unit(rng));
    e.stalagmiteHeight = e.size * 3.0f;
    e.upsideDown = rng() % 2 == 0;
    // Holes stay small and rare, or they would leave little surface to compare.
    if (e.action == EditAction::paint_holes) e.size = s.voxelSize * 1.5f;
    f.Modify(e);
  }
}

TEST(MesherReference, SameMeshAsAPlainMesherOnRandomFields) {
  // Chunk edges from the smallest to the largest the grid allows (64: rows of two words), and
  // volumes that end inside a chunk, so the last chunk on each axis has fewer cells.
  const Case cases[] = {{4, 0.25f, 4.0f}, {8, 0.25f, 6.0f}, {12, 0.2f, 6.0f}, {16, 0.25f, 6.0f}, {32, 0.125f, 6.0f},
                        {64, 0.1f, 7.0f}};
  for (const Case& k : cases) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "chunk " << k.chunkVoxels << " seed " << seed);
      TerrainSettings s;
      s.chunkVoxels = k.chunkVoxels;
      s.voxelSize = k.voxelSize;
      s.origin = glm::vec3(-k.extent * 0.5f);
      s.size = glm::vec3(k.extent);
      s.groundSurfaceY = 0.1f;
      s.hardFloorY = 1e6f;  // no floor slab: every sample may be carved
      TerrainField f(s);
      CarveAtRandom(f, seed);
      Mesher mesher;
      ChunkMesh fast;
      std::size_t triangles = 0, mixed = 0;
      const int total = f.Grid().TotalChunks();
      for (int i = 0; i < total; ++i) {
        const ChunkCoord c = f.Grid().ChunkAt(i);
        mesher.MeshChunk(f, c, fast);
        const ChunkMesh plain = PlainMesh(f, c);
        SCOPED_TRACE(testing::Message() << "chunk at " << c.x << "," << c.y << "," << c.z);
        ASSERT_EQ(FirstDifference(fast.positions, plain.positions), -1);
        ASSERT_EQ(FirstDifference(fast.normals, plain.normals), -1);
        ASSERT_EQ(FirstDifference(fast.materials, plain.materials), -1);
        ASSERT_EQ(FirstDifference(fast.indices, plain.indices), -1);
        triangles += plain.indices.size() / 3;
        for (const MaterialWeights& m : plain.materials) mixed += std::none_of(m.w, m.w + 8, [](std::uint8_t w) { return w == 255; });
      }
      // The fields really are rough: plenty of surface, and vertices that blend textures.
      EXPECT_GT(triangles, 1000u);
      EXPECT_GT(mixed, 50u);
    }
  }
}

}  // namespace
