// One headless frame of the gameplay scene, in a steady state (clock and countdown running).
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "app/lib/EngineSystems.h"
#include "game/flow/FlowManager.h"
#include "game/npc/Guard.h"
#include "game/npc/Prisoner.h"
#include "scenes/GameplayScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <random>

namespace {

// Runs `body` on a loaded gameplay scene in a fresh store where the chain stands at `mission`.
void WithGameplay(benchmark::State& state, int mission, const std::function<void(engine::Runtime&)>& body) {
  engine::log::SetLevel(engine::log::Level::Warn);
  auto dir = std::filesystem::temp_directory_path() / ("undercell-bench-" + std::to_string(std::random_device{}()));
  std::string err;
  auto store = engine::PrefStore::Open(dir, &err);
  if (!store) {
    state.SkipWithError(err.c_str());
    return;
  }
  engine::SetPrefs(store.get());
  store->SetInt("IndexMission", mission);
  {
    engine::Runtime rt(1);
    app::EngineSystems systems(rt);
    rt.RegisterScene(scenes::kGameplayScene, scenes::BuildGameplay);
    rt.LoadScene(scenes::kGameplayScene);
    body(rt);
  }
  engine::SetPrefs(nullptr);
  store.reset();
  std::filesystem::remove_all(dir);
}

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
  WithGameplay(state, 14, [&](engine::Runtime& rt) {
    for (int i = 0; i < 10; ++i) rt.Frame(1.f / 60.f);
    auto* flow = game::FlowManager::instance;
    flow->uiElapsedTime = 720 - 0.01f;
    flow->lastSecond = -1;
    for (int i = 0; i < 300; ++i) rt.Frame(1.f / 60.f);  // the doors opened, all sent off
    int walking = 0;
    for (auto* g : flow->prisoners)
      if (auto* p = dynamic_cast<game::Prisoner*>(g); p && p->IsPresent() && p->isMoving) ++walking;
    if (auto* guard = dynamic_cast<game::Guard*>(flow->guard); guard && guard->isMoving) ++walking;
    for (auto _ : state) rt.Frame(1.f / 60.f);
    state.counters["walkingAtStart"] = walking;
  });
}
BENCHMARK(BM_HeadlessLunchFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
