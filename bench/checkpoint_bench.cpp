// What the frame of a save point pays for ten carved chunks and twenty changed keys, committed as
// one checkpoint (one store transaction). The goal for a save point is at most 1 ms of the frame.
//   BM_Checkpoint10Chunks          the game's way: the frame copies the chunks' samples and the
//                                  keys (frame_ms, worst_frame_ms); the store's writer thread
//                                  compresses and commits them (the wait for it is not timed)
//   BM_Checkpoint10ChunksOnFrame   everything on the frame: compress, then commit

#include "engine/prefs/PrefStore.h"
#include "engine/terrain/ChunkFile.h"
#include "engine/terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace engine::terrain;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Checkpoint10Chunks(benchmark::State& state, bool background) {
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
  double written = 0, stage = 0, commit = 0, worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (background) store->WaitForCheckpoint();  // the last one, off the frame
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
    const auto t0 = Clock::now();
    std::size_t count = 0;
    if (background) {
      std::vector<ChunkSamples> changed;
      field.TakeUnsavedSamples(changed);
      count = changed.size();
      const int n = g.N();
      for (ChunkSamples& c : changed)
        store->SetBlob("terrain/" + ChunkFileName(c.coord), [coord = c.coord, n, raw = std::move(c.raw)](auto& out) {
          return EncodeChunk(coord, n, raw.data(), out);
        });
    } else {
      std::vector<ChunkBytes> changed;
      field.TakeUnsavedChunks(changed);
      count = changed.size();
      for (ChunkBytes& c : changed) store->SetBlob("terrain/" + ChunkFileName(c.coord), std::move(c.bytes));
    }
    const auto t1 = Clock::now();
    if (background) {
      store->CheckpointInBackground();
    } else {
      benchmark::DoNotOptimize(store->Checkpoint());
    }
    const auto t2 = Clock::now();
    written += double(count);
    stage += Ms(t1 - t0);
    commit += Ms(t2 - t1);
    worst = std::max(worst, Ms(t2 - t0));
  }
  const double n = double(state.iterations());
  state.counters["chunks_written"] = written / n;
  state.counters["stage_ms"] = stage / n;
  state.counters["commit_ms"] = commit / n;
  state.counters["frame_ms"] = (stage + commit) / n;
  state.counters["worst_frame_ms"] = worst;
  if (!store->WaitForCheckpoint()) state.SkipWithError("a checkpoint failed");
  store.reset();
  std::filesystem::remove_all(dir);
}

void BM_Checkpoint10Chunks(benchmark::State& state) { Checkpoint10Chunks(state, true); }
void BM_Checkpoint10ChunksOnFrame(benchmark::State& state) { Checkpoint10Chunks(state, false); }
BENCHMARK(BM_Checkpoint10Chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checkpoint10ChunksOnFrame)->Unit(benchmark::kMillisecond);

}  // namespace
