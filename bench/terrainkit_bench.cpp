// A dig strike as the game makes it: the edit, the remesh of every chunk it touches, and the
// meshes and colliders of those chunks replaced, through the scene's terrain component.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrainkit/TerrainKit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

void BM_DigStrikeWithColliders(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Warn);
  const float size = static_cast<float>(state.range(0)) / 100.f;
  const int chunk = static_cast<int>(state.range(1));
  engine::Runtime rt;
  engine::physics::PhysicsWorld physics;
  rt.AddSystem(&physics);
  engine::terrainkit::TerrainKit* kit = nullptr;
  rt.RegisterScene("s", [&](engine::Scene& s) {
    kit = s.CreateObject("Terrain")->AddComponent<engine::terrainkit::TerrainKit>();
    kit->settings.groundSurfaceY = -0.25f;
    kit->settings.chunkVoxels = chunk;
    kit->settings.shaftMin = {-3, -3};
    kit->settings.shaftMax = {3, 3};
  });
  rt.LoadScene("s");
  // A shaft going down, then a tunnel sideways: each strike next to the last, as a player digs.
  int i = 0;
  std::vector<double> us;
  us.reserve(512);
  for (auto _ : state) {
    float depth = std::min(0.15f * i, 12.f);
    float side = i * 0.15f > 12.f ? (i * 0.15f - 12.f) : 0.f;
    glm::vec3 at{std::fmod(side, 10.f) - 5.f, -0.3f - depth, 0.3f * std::sin(i * 0.7f)};
    const auto t0 = std::chrono::steady_clock::now();
    kit->Modify(at, 0, 0, 2, 1, size);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    ++i;
  }
  // The median strike and the worst one, as a frame pays them.
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us.empty() ? 0.0 : us[us.size() / 2];
  state.counters["worst_us"] = us.empty() ? 0.0 : us.back();
  state.counters["chunk_objects"] = static_cast<double>(kit->chunkObjects());
  rt.Shutdown();
  rt.RemoveSystem(&physics);
}
// Arguments: brush radius in hundredths, voxels per chunk edge.
BENCHMARK(BM_DigStrikeWithColliders)
    ->Args({70, 16})->Args({100, 16})->Args({100, 12})->Args({100, 8})->Args({200, 16})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);

}  // namespace
