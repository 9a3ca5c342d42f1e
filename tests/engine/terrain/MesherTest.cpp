/*
 * Checks the meshes that TerrainMeshes builds from a TerrainField: that chunks meet without gaps,
 * that normals, winding and weights hold, and that the list of changed chunks is exact. An edit
 * goes into the field through Modify and shows in a mesh only after Update has been given that
 * field. TakeChangedChunks hands over the list gathered since it was last called and empties it,
 * so tests that look at one edit drain it after the first Update. Several tests first prove that
 * there is something to compare, so that they can't pass on empty meshes.
 */
#include "tests/engine/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace terrain_test;

namespace {

// A cavity underground whose sphere spans the corner of eight chunks: the chunk corner nearest
// to (0, -5, 0), nudged off the lattice.
constexpr float kCavityRadius = 1.3f;

TerrainSettings WithChunk(int voxels) {
  TerrainSettings s;
  s.chunkVoxels = voxels;
  return s;
}

// A field with one cavity, already meshed. The field must stay declared before the meshes, which
// are constructed from it.
struct Carved {
  TerrainField field;
  TerrainMeshes meshes{field};
  glm::vec3 cavity;
  explicit Carved(int chunkVoxels = 16) : field(WithChunk(chunkVoxels)) {
    const glm::vec3 origin = field.Settings().origin;
    const float edge = field.Grid().Voxel() * float(chunkVoxels);
    // Rounding the offset from the origin to whole chunk edges lands on a chunk corner, where
    // eight chunks meet. The small nudge then keeps the sphere's centre off the sample positions.
    cavity = origin + glm::round((glm::vec3(0, -5, 0) - origin) / edge) * edge + glm::vec3(0.07f, 0.07f, -0.05f);
    // The untouched ground is meshed first, so that the dig below goes through a remesh of an
    // existing terrain and not through the first build.
    meshes.Update(field);
    meshes.TakeChangedChunks();
    field.Modify(Edit(EditAction::dig, cavity, kCavityRadius));
    meshes.Update(field);
  }
};

using Key = std::tuple<float, float, float>;
// Exact floats with no tolerance: two chunks share a vertex only if both arrived at the same
// coordinates.
Key KeyOf(glm::vec3 p) { return {p.x, p.y, p.z}; }

TEST(Mesher, BorderVerticesOfNeighbouringChunksCoincide) {
  Carved c;
  const glm::vec3 kCavity = c.cavity;
  const float voxel = c.field.Grid().Voxel();
  const int n = c.field.Grid().N();
  const glm::vec3 origin = c.field.Settings().origin;
  // The chunk whose lower corner lies at the cavity's centre.
  const float edge = voxel * float(n);
  // Rounding drops the nudge of at most 0.07, which is far less than half a chunk edge, and gives
  // back the index of the corner itself.
  const ChunkCoord base{int(std::lround((kCavity.x - origin.x) / edge)), int(std::lround((kCavity.y - origin.y) / edge)),
                        int(std::lround((kCavity.z - origin.z) / edge))};
  int pairs = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // The neighbour one step down this axis. The two chunks share a face, and the cavity cuts
    // through it.
    ChunkCoord lower = base;
    (&lower.x)[axis] -= 1;
    const ChunkMesh& a = c.meshes.Mesh(lower);
    const ChunkMesh& b = c.meshes.Mesh(base);
    ASSERT_FALSE(a.Empty()) << axis;
    ASSERT_FALSE(b.Empty()) << axis;
    // The cells of the shared layer: the lower chunk's cell N, the upper chunk's cell 0.
    const float border = origin[axis] + float((&base.x)[axis] * n) * voxel;
    // Picks the vertices strictly inside the one-voxel layer above the border. With n = 16 and a
    // base index of 3, that is between 48 and 49 voxels from the origin. Both chunks mesh these
    // cells, so both must give the same set.
    auto layer = [&](const ChunkMesh& m) {
      std::map<Key, glm::vec3> out;
      for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const float p = m.positions[i][axis];
        if (p > border && p < border + voxel) out.emplace(KeyOf(m.positions[i]), m.normals[i]);
      }
      return out;
    };
    const auto la = layer(a), lb = layer(b);
    // Without enough vertices here the comparison below would prove nothing. Equal sizes, together
    // with each key of one side being found in the other, make the two sets equal.
    ASSERT_GT(la.size(), 4u) << axis;
    ASSERT_EQ(la.size(), lb.size()) << axis;
    for (const auto& [key, normal] : la) {
      auto it = lb.find(key);
      ASSERT_NE(it, lb.end()) << axis;
      // Normals must match exactly too, or the light would break along the chunk border.
      EXPECT_EQ(it->second, normal);
    }
    ++pairs;
  }
  EXPECT_EQ(pairs, 3);
}

// Welds vertices by position across all chunks and counts how many triangles use each edge. In a
// closed surface every edge belongs to exactly two triangles, wherever the chunk borders run.
TEST(Mesher, CavityAcrossEightChunksIsWatertight) {
  for (int chunkVoxels : {8, 16, 32}) {
    SCOPED_TRACE(chunkVoxels);
    Carved c(chunkVoxels);
    std::map<Key, std::uint32_t> ids;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    int chunksWithCavity = 0;
    const int total = c.field.Grid().TotalChunks();
    for (int i = 0; i < total; ++i) {
      const ChunkMesh& m = c.meshes.Mesh(c.field.Grid().ChunkAt(i));
      bool any = false;
      for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        std::uint32_t v[3];
        bool deep = true;
        for (int k = 0; k < 3; ++k) {
          const glm::vec3 p = m.positions[m.indices[t + k]];
          // All three corners must lie below -2, which leaves out the ground surface: that one
          // ends at the sides of the volume and has open edges there.
          deep = deep && p.y < -2.0f;
          // The size is read before the insertion, so new positions get 0, 1, 2 and so on, while a
          // known position gives back the number it already has.
          v[k] = ids.emplace(KeyOf(p), std::uint32_t(ids.size())).first->second;
        }
        if (!deep) continue;
        any = true;
        for (int k = 0; k < 3; ++k) {
          // Neighbouring triangles run along their common edge in opposite directions. Sorting the
          // ends makes 5-2 and 2-5 the same key.
          const auto e = std::minmax(v[k], v[(k + 1) % 3]);
          ++edges[{e.first, e.second}];
        }
      }
      chunksWithCavity += any;
    }
    // If fewer chunks held part of the cavity, some of the borders would go untested.
    EXPECT_EQ(chunksWithCavity, 8);
    ASSERT_FALSE(edges.empty());
    // A count of 1 is a gap, and 3 or more means that triangles overlap or repeat.
    for (const auto& [e, count] : edges) ASSERT_EQ(count, 2) << "open or doubled edge " << e.first << "-" << e.second;
  }
}

TEST(Mesher, NormalsAreUnitAndFaceTheAirAndWeightsSumTo255) {
  Carved c;
  const glm::vec3 kCavity = c.cavity;
  int checked = 0;
  for (int i = 0; i < c.field.Grid().TotalChunks(); ++i) {
    const ChunkMesh& m = c.meshes.Mesh(c.field.Grid().ChunkAt(i));
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_EQ(m.positions.size(), m.materials.size());
    for (std::size_t v = 0; v < m.positions.size(); ++v) {
      ASSERT_NEAR(glm::length(m.normals[v]), 1.0f, 1e-4f);
      int sum = 0;
      for (std::uint8_t w : m.materials[v].w) sum += w;
      ASSERT_EQ(sum, 255);
      // Below -2 there are only cavity walls. A dot product above 0.7 allows about 45 degrees
      // between the normal and the direction to the centre.
      if (m.positions[v].y < -2.0f) {
        // Inside the cavity the air is towards its centre; the dig painted the walls.
        EXPECT_GT(glm::dot(m.normals[v], glm::normalize(kCavity - m.positions[v])), 0.7f);
        EXPECT_GT(m.materials[v].w[2], 200);
        ++checked;
      }
    }
    // Triangles wind counter-clockwise seen from the air.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
      const glm::vec3 face = glm::cross(b - a, d - a);
      // The cross product's length is twice the triangle's area. A sliver has no usable direction,
      // and a zero vector would fail the strict comparison below.
      if (glm::length(face) < 1e-8f) continue;
      // Only the sign counts, so the three vertex normals are summed without being averaged.
      ASSERT_GT(glm::dot(face, m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]]), 0.0f);
    }
  }
  EXPECT_GT(checked, 50);
}

TEST(Mesher, UntouchedGroundMeshesAsAFlatSurface) {
  TerrainField f;
  TerrainMeshes meshes(f);
  meshes.Update(f);
  const ChunkMesh& m = meshes.Mesh({3, 10, 3});
  ASSERT_FALSE(m.Empty());
  for (std::size_t v = 0; v < m.positions.size(); ++v) {
    ASSERT_FLOAT_EQ(m.positions[v].y, 0.0f);
    ASSERT_NEAR(m.normals[v].y, 1.0f, 1e-5f);
  }
  // 16 x 16 cells of the chunk's own surface, two triangles each.
  EXPECT_EQ(m.indices.size(), 16u * 16u * 6u);
  EXPECT_TRUE(meshes.Mesh({3, 2, 3}).Empty());  // deep inside the ground
}

TEST(Mesher, ChangedChunksAreOnlyThoseAnEditReached) {
  TerrainField f;
  TerrainMeshes meshes(f);
  meshes.Update(f);
  const auto first = meshes.TakeChangedChunks();
  // One chunk for each column of the grid: only those that hold the surface are listed, not the
  // empty ones above and below.
  EXPECT_EQ(first.size(), std::size_t(f.Grid().ChunkCount()[0] * f.Grid().ChunkCount()[2]));
  EXPECT_TRUE(meshes.TakeChangedChunks().empty());

  f.Modify(Edit(EditAction::dig, {0.5f, -0.7f, 0.5f}, 0.7f));
  f.Modify(Edit(EditAction::dig, {0.6f, -0.8f, 0.5f}, 0.7f));  // the same chunks again
  EXPECT_EQ(meshes.Update(f, 1), 1u);                           // a budget leaves the rest
  meshes.Update(f);
  const auto changed = meshes.TakeChangedChunks();
  EXPECT_GE(changed.size(), 1u);
  // The brush is small enough to reach at most two chunks along each axis, and 2 x 2 x 2 is 8.
  EXPECT_LE(changed.size(), 8u);
  for (const ChunkCoord& c : changed) {
    EXPECT_GE(c.x, 2);
    EXPECT_LE(c.x, 3);
    EXPECT_GE(c.z, 2);
    EXPECT_LE(c.z, 3);
  }
  std::vector<ChunkCoord> sorted = changed;
  auto less = [](const ChunkCoord& a, const ChunkCoord& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); };
  std::sort(sorted.begin(), sorted.end(), less);
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());  // each once
}

// The glue rebuilds a collider for every listed chunk: a remesh that gives the same mesh must
// not be listed.
TEST(Mesher, ChunksRemeshedToTheSameMeshAreNotListed) {
  TerrainField f;
  TerrainMeshes meshes(f);
  meshes.Update(f);
  meshes.TakeChangedChunks();
  // Deep in the rock, a tiny dig at a cell's centre moves samples but opens none.
  const glm::vec3 deep{2.125f, -30.375f, 2.125f};
  // The snapshots prove that the tiny dig did change samples. Otherwise the empty list below would
  // say nothing about remeshing.
  const Snapshot before = TakeSnapshot(f);
  f.Modify(Edit(EditAction::dig, deep, 0.05f));
  ASSERT_FALSE(TakeSnapshot(f) == before);
  EXPECT_GE(meshes.Update(f), 1u);
  EXPECT_TRUE(meshes.TakeChangedChunks().empty());
  // A larger dig at the same spot opens a real cavity, which shows that the list still reports a
  // mesh that differs.
  f.Modify(Edit(EditAction::dig, deep, 0.6f));
  meshes.Update(f);
  EXPECT_FALSE(meshes.TakeChangedChunks().empty());
}

TEST(Mesher, PaintedHolesLeaveTheSurfaceOpen) {
  TerrainField f;
  TerrainMeshes meshes(f);
  meshes.Update(f);
  const std::size_t before = meshes.Mesh({3, 10, 3}).indices.size();
  f.Modify(Edit(EditAction::paint_holes, {0.5f, 0.0f, 0.5f}, 0.6f));
  meshes.Update(f);
  const ChunkMesh& m = meshes.Mesh({3, 10, 3});
  EXPECT_LT(m.indices.size(), before);
  // Goes through the indices, since only vertices used by a triangle are part of the surface.
  for (std::uint32_t i : m.indices) {
    const glm::vec3 p = m.positions[i];
    // The height is left out, so this is the distance in plan from the hole's centre. Half the
    // brush radius of 0.6 leaves room for an uneven rim.
    ASSERT_GT(glm::length(glm::vec3(p.x - 0.5f, 0, p.z - 0.5f)), 0.3f);
  }
}

}  // namespace

// Two pen strikes at the lip of the shaft once left non-crossing edges whose samples differ by
// exactly one unit, and the mesher divided by zero there: every vertex must be a number.
TEST(MesherRegression, StrikesAtTheShaftLipGiveFiniteVertices) {
  // The origin decides where the samples lie, so these settings and the strike points below belong
  // together: changing either can move the strikes off the case being tested.
  engine::terrain::TerrainSettings s;
  s.origin = {-11.25f, -40.5f, -11.05f};
  s.size = {24, 40.25f, 24};
  s.groundSurfaceY = -0.25f;
  s.hardFloorY = -0.55f;
  s.shaftMin = {0.3f, 0.5f};
  s.shaftMax = {1.2f, 1.4f};
  engine::terrain::TerrainField f(s);
  engine::terrain::TerrainMeshes meshes(f);
  meshes.Update(f);
  meshes.TakeChangedChunks();
  for (glm::vec3 p : {glm::vec3(0.747884572f, -0.250000119f, 1.01245117f), glm::vec3(0.668720543f, -0.467281222f, 0.86907655f)})
    f.Modify(p, 0, 0, 2, 1, 0.35f, 8, false, false);
  meshes.Update(f);
  for (auto c : meshes.TakeChangedChunks())
    for (const glm::vec3& v : meshes.Mesh(c).positions)
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.x << "," << c.y << "," << c.z;
}
