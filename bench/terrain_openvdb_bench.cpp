// The reference mesher next to ours: OpenVDB's volumeToMesh on the same samples that
// BM_MeshChunk meshes. Built only when the bench target finds Debian's libopenvdb-dev; the game
// and the terrain library never link OpenVDB.
#if defined(UC_HAVE_OPENVDB) && __has_include(<openvdb/openvdb.h>)
#include "engine/terrain/Terrain.h"

#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <memory>
#include <vector>

using namespace engine::terrain;

ChunkCoord CarveMeshBenchBlock(TerrainField& field);  // terrain_bench.cpp

namespace {

// Arg = worker threads for OpenVDB (1: as our single-threaded mesher; 0: its default pool).
void BM_MeshChunkOpenVDB(benchmark::State& state) {
  openvdb::initialize();
  std::unique_ptr<tbb::global_control> limit;
  if (state.range(0) > 0)
    limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, std::size_t(state.range(0)));

  TerrainField field;
  const ChunkCoord c = CarveMeshBenchBlock(field);
  const TerrainGrid& g = field.Grid();
  const int n = g.N();
  // The corners of the chunk's cells 0..N, the block our mesher reads.
  const int m = n + 2;
  std::vector<std::int8_t> d(std::size_t(m) * m * m);
  std::vector<std::uint8_t> mat(d.size());
  field.GatherBlock({c.x * n, c.y * n, c.z * n}, m, d.data(), mat.data());

  const float background = kTruncVoxels * g.Voxel();
  auto grid = openvdb::FloatGrid::create(background);
  grid->setTransform(openvdb::math::Transform::createLinearTransform(g.Voxel()));
  grid->setGridClass(openvdb::GRID_LEVEL_SET);
  auto acc = grid->getAccessor();
  for (int z = 0; z < m; ++z)
    for (int y = 0; y < m; ++y)
      for (int x = 0; x < m; ++x) {
        const float v = float(d[std::size_t(x) + std::size_t(m) * (y + std::size_t(m) * z)]) / g.Scale();
        if (v > -background && v < background) acc.setValue(openvdb::Coord(x, y, z), v);
        else acc.setValueOff(openvdb::Coord(x, y, z), v < 0 ? -background : background);
      }

  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  std::vector<openvdb::Vec4I> quads;
  for (auto _ : state) {
    points.clear();
    triangles.clear();
    quads.clear();
    openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0, 0.0);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(n) * n * n);
  state.counters["triangles"] = double(triangles.size() + 2 * quads.size());
}
BENCHMARK(BM_MeshChunkOpenVDB)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
