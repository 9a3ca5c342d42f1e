// What the frame of a save point pays, today taken on the main thread: ten carved chunks written
// (compressed, written to a temporary file, fsync'd, renamed) and twenty keys flushed in one
// transaction. The goal for a save point is at most 1 ms.
#include "engine/prefs/PrefStore.h"
#include "engine/terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

using namespace engine::terrain;

namespace {

void BM_Checkpoint10Chunks(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("undercell-bench-checkpoint-" + std::to_string(getpid()));
  std::string error;
  auto store = engine::PrefStore::Open(dir, &error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  TerrainField field;
  const TerrainGrid& g = field.Grid();
  const float edge = g.Voxel() * float(g.N());
  int round = 0;
  double written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    // Dug, then filled back, then dug again: each round really changes the same ten chunks.
    for (int x = 0; x < 10; ++x) {
      TerrainEdit e;
      e.position = g.Settings().origin + (glm::vec3(float(x % 5), 1.f, float(x / 5)) + 0.5f) * edge;
      e.size = edge * 0.3f;
      e.action = round % 2 ? EditAction::dig : EditAction::add;
      e.textureIndex = 2;
      field.Modify(e);
    }
    for (int k = 0; k < 20; ++k) store->SetInt("key" + std::to_string(k), round);
    state.ResumeTiming();
    const PersistReport r = field.PersistAll(dir / "terrain");
    written += r.written;
    benchmark::DoNotOptimize(store->Flush());
  }
  state.counters["chunks_written"] = written / double(state.iterations());
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Checkpoint10Chunks)->Unit(benchmark::kMillisecond);

}  // namespace
