// One headless frame of the gameplay scene, in a steady state (clock and countdown running).
#include "bench/GameplayBench.h"
#include "game/npc/Guard.h"
#include "game/npc/Prisoner.h"

namespace {

using bench::WithGameplay;

void BM_HeadlessFrame(benchmark::State& state) {
  WithGameplay(state, 11, [&](engine::Runtime& rt) {  // 11: the guard's countdown runs
    for (int i = 0; i < 120; ++i) rt.Frame(1.f / 60.f);
    for (auto _ : state) rt.Frame(1.f / 60.f);
    state.counters["frames"] = static_cast<double>(rt.time.frameCount);
  });
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// A frame at lunch while everybody walks to the canteen: the prisoners and the guard on the
// navigation crowd, their animators, the doors swinging. The 600 frames measured are the first
// ten seconds of the walk, when every one of them is on his way.
void BM_HeadlessLunchFrame(benchmark::State& state) {
  WithGameplay(state, bench::kLunchMission, [&](engine::Runtime& rt) {
    bench::GoToLunch(rt);  // the doors opened, all sent off
    auto* flow = game::FlowManager::instance;
    int walking = 0;
    for (auto* g : flow->prisoners)
      if (auto* p = dynamic_cast<game::Prisoner*>(g); p && p->IsPresent() && p->isMoving) ++walking;
    if (auto* guard = dynamic_cast<game::Guard*>(flow->guard.get()); guard && guard->isMoving) ++walking;
    for (auto _ : state) rt.Frame(1.f / 60.f);
    state.counters["walkingAtStart"] = walking;
  });
}
BENCHMARK(BM_HeadlessLunchFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
