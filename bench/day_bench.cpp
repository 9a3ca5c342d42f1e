// A game day headless, as the program plays it once the mission chain is done: the autoplay bot
// keeping the cell tidy, its lunch at the cups and the hoop, its trips down for ores and the
// auction, the guard's rounds, saves every few seconds. The state comes from playing a new game
// (seed 1) for 2900 simulated seconds: the whole chain, about 1.7 days, the wall broken and the
// crawl space dug; the deep one two game days further. It is made once per run of the benchmarks and copied afresh for every
// iteration, so each one starts from the same store.
#include "app/lib/EngineSystems.h"
#include "app/lib/Game.h"
#include "app/lib/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "scenes/GameplayScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kDay = 1440;  // simulated seconds: one game minute a second

fs::path FreshDir(const char* what) {
  return fs::temp_directory_path() / ("undercell-bench-" + std::string(what) + "-" + std::to_string(std::random_device{}()));
}

// Runs the program headless with the bot; its report lines are not the benchmark's output.
int PlayHeadless(const fs::path& dir, double seconds) {
  app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.seconds = seconds;
  o.seed = 1;
  o.dataDir = dir.string();
  std::ostringstream sink;
  auto* out = std::cout.rdbuf(sink.rdbuf());
  int rc = app::Run(o);
  std::cout.rdbuf(out);
  return rc;
}

// A store played from a new game, once, and removed when the benchmarks end; empty when the
// play failed.
struct PlayedStore {
  fs::path dir;
  explicit PlayedStore(double seconds) : dir(FreshDir("played")) {
    if (PlayHeadless(dir, seconds) != 0 || !fs::exists(dir / "prefs.db")) {
      std::error_code ec;
      fs::remove_all(dir, ec);
      dir.clear();
    }
  }
  ~PlayedStore() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};
const fs::path& PostChain() {
  static const PlayedStore store(2900);
  return store.dir;
}
// Two game days further: the shaft near the bottom of the diggable ground, thousands of ores
// recorded in its layers, most upgrades bought: the dearest days of free play.
const fs::path& Deep() {
  static const PlayedStore store(2900 + 2 * kDay);
  return store.dir;
}

fs::path CopyOf(const fs::path& from) {
  fs::path d = FreshDir("day");
  fs::copy(from, d, fs::copy_options::recursive);
  return d;
}
fs::path CopyOfPostChain() { return CopyOf(PostChain()); }

// Wall time of one whole game day from a played store.
void PlayDays(benchmark::State& state, const fs::path& from) {
  if (from.empty()) {
    state.SkipWithError("the starting store could not be played");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = CopyOf(from);
    state.ResumeTiming();
    int rc = PlayHeadless(d, kDay);
    state.PauseTiming();
    fs::remove_all(d);
    if (rc != 0) state.SkipWithError("the day's run failed");
    state.ResumeTiming();
  }
  state.counters["simSeconds"] = kDay;
}
void BM_AutoplayDayPostChain(benchmark::State& state) { PlayDays(state, PostChain()); }
BENCHMARK(BM_AutoplayDayPostChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_AutoplayDayDeep(benchmark::State& state) { PlayDays(state, Deep()); }
BENCHMARK(BM_AutoplayDayDeep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One headless frame of the gameplay scene loaded from the post-chain store, nobody at the
// controls: the dug ground, the ores spawned in it, the guard's countdown and the prisoners.
void BM_HeadlessFramePostChain(benchmark::State& state) {
  if (PostChain().empty()) {
    state.SkipWithError("the post-chain store could not be played");
    return;
  }
  engine::log::SetLevel(engine::log::Level::Warn);
  fs::path d = CopyOfPostChain();
  std::string err;
  auto store = engine::PrefStore::Open(d, &err);
  if (!store) {
    state.SkipWithError(err.c_str());
    return;
  }
  engine::SetPrefs(store.get());
  {
    engine::Runtime rt(1);
    app::EngineSystems systems(rt);
    rt.RegisterScene(scenes::kGameplayScene, scenes::BuildGameplay);
    rt.LoadScene(scenes::kGameplayScene);
    for (int i = 0; i < 120; ++i) rt.Frame(1.f / 60.f);
    for (auto _ : state) rt.Frame(1.f / 60.f);
  }
  engine::SetPrefs(nullptr);
  store.reset();
  fs::remove_all(d);
}
BENCHMARK(BM_HeadlessFramePostChain)->Unit(benchmark::kMicrosecond);

}  // namespace
