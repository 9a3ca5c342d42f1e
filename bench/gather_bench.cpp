// What the renderer gathers each frame before it draws anything — the camera, the lights, the
// mesh and line renderers, the world texts and the canvases of both scenes — on the gameplay
// scene at lunch. Two ways in one run: the typed registries the renderer walks now, and a scan
// of every component (FindObjectsOfType) as it used to. Headless: no GL is involved.
#include "bench/GameplayBench.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine::render;

template <typename T, typename Walk>
void Count(engine::Scene& s, Walk&& walk, int& live) {
  walk.template operator()<T>(s, [&](T* c) { live += c->isActiveAndEnabled(); });
}

template <typename Walk>
void GatherBench(benchmark::State& state, Walk walk) {
  bench::WithGameplay(state, bench::kLunchMission, [&](engine::Runtime& rt) {
    bench::GoToLunch(rt);
    int live = 0;
    for (auto _ : state) {
      live = 0;
      for (engine::Scene* s : {rt.activeScene(), &rt.persistentScene()}) {
        Count<Camera>(*s, walk, live);
        Count<Light>(*s, walk, live);
        Count<MeshRenderer>(*s, walk, live);
        Count<LineRenderer>(*s, walk, live);
        Count<WorldText>(*s, walk, live);
        Count<engine::ui::Canvas>(*s, walk, live);
      }
      benchmark::DoNotOptimize(live);
    }
    state.counters["live"] = live;
    state.counters["components"] = 0;
    for (auto& o : rt.activeScene()->objects()) state.counters["components"] += static_cast<double>(o->components().size());
  });
}

void BM_RenderGatherRegistry(benchmark::State& state) {
  GatherBench(state, []<typename T>(engine::Scene& s, auto&& f) { s.Each<T>(f); });
}
void BM_RenderGatherScan(benchmark::State& state) {
  GatherBench(state, []<typename T>(engine::Scene& s, auto&& f) {
    for (T* c : s.FindObjectsOfType<T>()) f(c);
  });
}
BENCHMARK(BM_RenderGatherRegistry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderGatherScan)->Unit(benchmark::kMicrosecond);

}  // namespace
