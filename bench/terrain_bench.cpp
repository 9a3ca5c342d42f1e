// The digging kit: one strike (edit plus remesh of what it touched), meshing throughput,
// saving and loading 200 chunks, and the memory a long dig down the shaft costs.
// The collider update of a strike is not in BM_DigStrike yet: it lands with the physics glue.
#include "engine/terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include <unistd.h>

using namespace engine::terrain;

namespace {

TerrainEdit Dig(glm::vec3 at, float size) {
  TerrainEdit e;
  e.position = at;
  e.size = size;
  e.action = EditAction::dig;
  e.textureIndex = 2;
  return e;
}

double Percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  const std::size_t at = std::min(v.size() - 1, std::size_t(q * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(at), v.end());
  return v[at];
}

// A player digging a tunnel: down the shaft, then sideways on a wandering heading, each strike
// half a brush radius past the last, as the crosshair meets the tunnel's face. Each strike
// remeshes chunks that already hold the tunnel behind it, which is what a strike costs in play.
struct TunnelDigger {
  explicit TunnelDigger(float size) : size(size), rng(7) {}
  float size;
  std::mt19937 rng;
  glm::vec3 at{0.3f, 0.0f, -0.2f};
  glm::vec3 heading{0.0f, -1.0f, 0.0f};
  int strikes = 0;

  // The next strike point, or false when the tunnel has reached the volume's far side.
  bool Next(glm::vec3& out) {
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    if (heading.y < -0.5f && at.y < -8.0f) heading = glm::normalize(glm::vec3(jitter(rng), -0.1f, jitter(rng)));
    if (heading.y > -0.5f) {
      heading += glm::vec3(jitter(rng), 0.3f * jitter(rng) - 0.02f, jitter(rng)) * 0.15f;
      heading = glm::normalize(heading);
    }
    at += heading * (size * 0.5f);
    ++strikes;
    out = at;
    return std::fabs(at.x) < 10.0f && std::fabs(at.z) < 10.0f && at.y > -37.0f && at.y < 0.5f;
  }
};

// One strike of a tool of the given size (brush radius, world units) plus the remesh of every
// chunk it dirtied. Arg = size x 100: 70 is the shovel's (and the pen's) size, 200 the size of
// the refill after a bust, the largest the game passes to the kit.
void BM_DigStrike(benchmark::State& state) {
  const float size = float(state.range(0)) / 100.0f;
  auto field = std::make_unique<TerrainField>();
  auto meshes = std::make_unique<TerrainMeshes>(*field);
  meshes->Update(*field);
  TunnelDigger digger(size);
  std::vector<double> us;
  us.reserve(1 << 16);
  std::size_t remeshed = 0, strikes = 0, vertices = 0;
  for (auto _ : state) {
    glm::vec3 at;
    if (!digger.Next(at)) {
      state.PauseTiming();
      field = std::make_unique<TerrainField>();
      meshes = std::make_unique<TerrainMeshes>(*field);
      meshes->Update(*field);
      meshes->TakeChangedChunks();
      digger = TunnelDigger(size);
      digger.Next(at);
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    field->Modify(Dig(at, size));
    remeshed += meshes->Update(*field);
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    ++strikes;
    for (const ChunkCoord c : meshes->TakeChangedChunks()) vertices += meshes->Mesh(c).positions.size();
  }
  state.counters["chunks_per_strike"] = double(remeshed) / double(std::max<std::size_t>(strikes, 1));
  state.counters["vertices_per_strike"] = double(vertices) / double(std::max<std::size_t>(strikes, 1));
  state.counters["p50_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
}
BENCHMARK(BM_DigStrike)->Arg(70)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

// A chunk crossed by three tunnels and a cavity: surface in most of its cells' neighbourhood.
// Shared with the reference-mesher benchmark.
ChunkCoord CarveMeshBenchBlock(TerrainField& field) {
  const TerrainGrid& g = field.Grid();
  const ChunkCoord c{2, 5, 2};
  const float edge = g.Voxel() * float(g.N());
  const glm::vec3 lo = g.Settings().origin + glm::vec3(float(c.x), float(c.y), float(c.z)) * edge;
  const glm::vec3 mid = lo + glm::vec3(edge * 0.5f);
  for (int t = 0; t <= 16; ++t) {
    const float s = float(t) / 16.0f;
    field.Modify(Dig(lo + glm::vec3(s * edge, edge * 0.3f, edge * 0.4f), edge * 0.12f));
    field.Modify(Dig(lo + glm::vec3(edge * 0.7f, s * edge, edge * 0.6f), edge * 0.1f));
    field.Modify(Dig(lo + glm::vec3(edge * 0.2f, edge * 0.75f, s * edge), edge * 0.14f));
  }
  field.Modify(Dig(mid, edge * 0.3f));
  return c;
}

namespace {

// Arg = chunk edge in voxels.
void BM_MeshChunk(benchmark::State& state) {
  TerrainSettings s;
  s.chunkVoxels = int(state.range(0));
  TerrainField field(s);
  const ChunkCoord c = CarveMeshBenchBlock(field);
  Mesher mesher;
  ChunkMesh mesh;
  for (auto _ : state) {
    mesher.MeshChunk(field, c, mesh);
    benchmark::DoNotOptimize(mesh.indices.data());
  }
  const std::int64_t voxels = std::int64_t(s.chunkVoxels) * s.chunkVoxels * s.chunkVoxels;
  state.SetItemsProcessed(state.iterations() * voxels);
  state.counters["triangles"] = double(mesh.indices.size() / 3);
}
BENCHMARK(BM_MeshChunk)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

std::filesystem::path BenchDir() {
  return std::filesystem::temp_directory_path() / ("undercell-bench-terrain-" + std::to_string(getpid()));
}

// 200 distinct chunks under the floor, each dug once at its centre.
void Carve200(TerrainField& field) {
  const TerrainGrid& g = field.Grid();
  const float edge = g.Voxel() * float(g.N());
  int made = 0;
  for (int y = 0; y < g.ChunkCount()[1] - 1 && made < 200; ++y)
    for (int z = 0; z < g.ChunkCount()[2] && made < 200; ++z)
      for (int x = 0; x < g.ChunkCount()[0] && made < 200; ++x, ++made)
        field.Modify(Dig(g.Settings().origin + (glm::vec3(float(x), float(y), float(z)) + 0.5f) * edge, edge * 0.3f));
}

void BM_TerrainPersist200(benchmark::State& state) {
  const auto dir = BenchDir();
  TerrainField field;
  Carve200(field);
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field.DeletePersisted(dir);  // every chunk unsaved again, as on a first save
    state.ResumeTiming();
    const PersistReport r = field.PersistAll(dir);
    benchmark::DoNotOptimize(r.written);
  }
  for (const auto& e : std::filesystem::directory_iterator(dir)) bytes += e.file_size();
  state.counters["chunks"] = double(field.EditedChunkCount());
  state.counters["bytes_on_disk"] = double(bytes);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TerrainPersist200)->Unit(benchmark::kMillisecond);

void BM_TerrainLoad200(benchmark::State& state) {
  const auto dir = BenchDir();
  {
    TerrainField field;
    Carve200(field);
    field.PersistAll(dir);
  }
  std::size_t loaded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<TerrainField>();
    state.ResumeTiming();
    loaded = std::size_t(field->LoadPersisted(dir).loaded);
    state.PauseTiming();
    field.reset();
    state.ResumeTiming();
  }
  state.counters["chunks"] = double(loaded);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TerrainLoad200)->Unit(benchmark::kMillisecond);

// 1,000 shovel strikes spread over the shaft on the way down 20 units; the counters are the
// field's memory afterwards.
void BM_TerrainMemory1000Strikes(benchmark::State& state) {
  std::size_t bytes = 0, chunks = 0;
  for (auto _ : state) {
    TerrainField field;
    const TerrainSettings& s = field.Settings();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(s.shaftMin.x, s.shaftMax.x), z(s.shaftMin.y, s.shaftMax.y);
    for (int i = 0; i < 1000; ++i) field.Modify(Dig({x(rng), -0.02f * float(i), z(rng)}, 0.7f));
    bytes = field.MemoryBytes();
    chunks = field.EditedChunkCount();
  }
  state.counters["field_bytes"] = double(bytes);
  state.counters["edited_chunks"] = double(chunks);
}
BENCHMARK(BM_TerrainMemory1000Strikes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
