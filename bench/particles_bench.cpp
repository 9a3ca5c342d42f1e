// The strike dust's hot path: one frame's step of a busy pool (every particle of a held break
// button's strikes in the air at once), and the burst of one strike. The pool is made once; a
// burst or a step allocates nothing, which `pool moves` counts (it must stay 0).
#include "engine/fx/Particles.h"
#include "game/fx/StrikeDust.h"

#include <benchmark/benchmark.h>

namespace {

using engine::fx::ParticleEmitter;

void BM_ParticleStep(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  ParticleEmitter e(live);
  game::StrikeDust looks;  // the game's own wall and ground bursts
  engine::fx::BurstSpec chips = looks.wallChips;
  chips.lifeMin = chips.lifeMax = 1e6f;  // nobody dies: the pool stays full while timed
  chips.restBelow = 1.f;
  chips.count = live;
  e.Burst(chips, {1.5f, 0.7f, 4.f}, {0, 0, -1});
  const auto* pool = e.particles();
  for (auto _ : state) {
    e.Step(1.f / 60.f);
    benchmark::DoNotOptimize(e.particles());
  }
  state.SetItemsProcessed(state.iterations() * e.alive());
  state.counters["pool moves"] = e.particles() == pool ? 0 : 1;
}
BENCHMARK(BM_ParticleStep)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_StrikeBurst(benchmark::State& state) {
  ParticleEmitter e(ParticleEmitter::kDefaultCapacity);
  game::StrikeDust looks;
  const auto* pool = e.particles();
  for (auto _ : state) {
    if (e.alive() + looks.wallChips.count + looks.wallDust.count > e.capacity()) e.Clear();
    e.Burst(looks.wallChips, {1.5f, 0.7f, 4.f}, {0, 0, -1});
    e.Burst(looks.wallDust, {1.5f, 0.7f, 4.f}, {0, 0, -1});
  }
  state.counters["pool moves"] = e.particles() == pool ? 0 : 1;
}
BENCHMARK(BM_StrikeBurst)->Unit(benchmark::kMicrosecond);

}  // namespace
