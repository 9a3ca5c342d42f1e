// One frame of the cell block drawn offscreen at 1280x720 from inside the player's cell, and
// from the corridor (the longest view): time per frame, draw calls and triangles. Needs a
// display (run under xvfb-run); without one the benchmark reports an error instead.
#include "bench/GameplayBench.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Render.h"
#include "scenes/CellBlock.h"
#include "scenes/SceneData.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An offscreen 1280x720 renderer, or null with the benchmark marked skipped and why.
std::unique_ptr<engine::render::Renderer> OpenRenderer(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Warn);
  if (!engine::render::DisplayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run -a)");
    return nullptr;
  }
  auto renderer = std::make_unique<engine::render::Renderer>(1280, 720);
  if (!renderer->ok()) {
    state.SkipWithError(renderer->error().c_str());
    return nullptr;
  }
  return renderer;
}

// Times whole frames of `rt` once every mesh and texture is uploaded; reading the pixels waits
// for the GPU, so the time is the frame and not just its submission.
void TimeFrames(benchmark::State& state, engine::render::Renderer& renderer, engine::Runtime& rt) {
  renderer.Render(rt);
  renderer.ReadPixels();
  for (auto _ : state) {
    renderer.Render(rt);
    auto px = renderer.ReadPixels();
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["draw_calls"] = renderer.stats().drawCalls;
}

void RenderCellBlock(benchmark::State& state, const char* view) {
  auto owned = OpenRenderer(state);
  if (!owned) return;
  engine::render::Renderer& renderer = *owned;
  nlohmann::json data = scenes::LoadData("cellblock.json");
  {
    engine::Runtime rt(1);
    rt.RegisterScene("CellBlock", [&](engine::Scene& s) { scenes::BuildCellBlock(s, data); });
    rt.LoadScene("CellBlock");
    auto v = data["views"][view];
    auto p = v["position"].get<std::vector<float>>(), e = v["euler"].get<std::vector<float>>();
    auto* cam = engine::render::Camera::main;
    cam->transform()->SetPosition({p[0], p[1], p[2]});
    cam->transform()->SetEulerAngles({e[0], e[1], e[2]});
    TimeFrames(state, renderer, rt);
    state.counters["triangles"] = renderer.stats().triangles;
    rt.Shutdown();
  }
  engine::RenderSettings::skybox = nullptr;
}

void BM_RenderCellBlockFrame(benchmark::State& state) { RenderCellBlock(state, "cell"); }
void BM_RenderCellBlockCorridorFrame(benchmark::State& state) { RenderCellBlock(state, "corridor"); }

// The gameplay scene at lunch, seen by the player's camera: everything the renderer does in a
// frame (gathering what to draw from the scenes, drawing, the HUD), waited for on the GPU.
void BM_RenderGameplayFrame(benchmark::State& state) {
  auto owned = OpenRenderer(state);
  if (!owned) return;
  engine::render::Renderer& renderer = *owned;
  bench::WithGameplay(state, bench::kLunchMission, [&](engine::Runtime& rt) {
    bench::GoToLunch(rt);
    TimeFrames(state, renderer, rt);
    state.counters["meshes_drawn"] = renderer.stats().meshesDrawn;
  });
  engine::RenderSettings::skybox = nullptr;
}

BENCHMARK(BM_RenderCellBlockFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderGameplayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCellBlockCorridorFrame)->Unit(benchmark::kMillisecond);

}  // namespace
