// Navigation on a cell-block-sized floor: a path query across it, one frame of the canteen
// crowd, and the bake a scene load pays.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/Nav.h"
#include "../tests/engine/nav/NavTestGeometry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using engine::nav::NavAgent;
using engine::nav::NavPathStatus;
using engine::nav::NavWorld;

// 40 x 30 m: two rows of cells behind a wall with doorways, a corridor, and a canteen of
// tables and pillars.
navtest::Geometry CellBlock() {
  navtest::Geometry g;
  g.Floor(-20, -15, 20, 15);
  for (int i = 0; i < 8; ++i) {
    float x = -20 + i * 5.f;
    g.Box({x, 0, 5}, {x + 0.2f, 3, 15});             // cell side walls
    g.Box({x + 0.2f, 0, 5}, {x + 3.f, 3, 5.3f});     // cell front, a 2 m doorway beside it
    g.Box({x + 1.f, 0, 12}, {x + 4.f, 0.6f, 14.f});  // bunk
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      float x = -16 + c * 7.f, z = -12 + r * 5.f;
      g.Box({x, 0, z}, {x + 4.f, 0.8f, z + 1.2f});             // canteen table
      g.Box({x + 5.2f, 0, z + 2.f}, {x + 5.8f, 3, z + 2.6f});  // pillar
    }
  return g;
}

NavWorld& BakedWorld() {
  static NavWorld* world = [] {
    auto* w = new NavWorld;
    auto g = CellBlock();
    w->Bake(g.vertices, g.indices);
    return w;
  }();
  return *world;
}

void BM_NavBake(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  auto g = CellBlock();
  for (auto _ : state) {
    engine::nav::NavMesh m;
    benchmark::DoNotOptimize(m.Bake(g.vertices, g.indices));
  }
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);

void BM_NavPath(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  const auto& mesh = BakedWorld().mesh();
  // From inside the westmost cell to the far corner of the canteen.
  glm::vec3 from{-18.5f, 0, 10}, to{18.5f, 0, -13.5f};
  if (mesh.FindPath(from, to).status != NavPathStatus::Complete) {
    state.SkipWithError("no complete path across the block");
    return;
  }
  size_t corners = 0;
  for (auto _ : state) {
    auto p = mesh.FindPath(from, to);
    corners = p.corners.size();
    benchmark::DoNotOptimize(p);
  }
  state.counters["corners"] = static_cast<double>(corners);
  state.counters["polys"] = mesh.polygonCount();
}
BENCHMARK(BM_NavPath)->Unit(benchmark::kMicrosecond);

void BM_NavAgents20(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  NavWorld& world = BakedWorld();
  engine::Runtime rt(1);
  rt.AddSystem(&world);
  std::vector<NavAgent*> agents;
  // Forty spots over the block; agent i shuttles between spots i and 39 - i, so no two share a
  // destination (agents that do jostle there instead of walking on).
  std::vector<glm::vec3> spots;
  for (float z : {-13.f, -4.5f, 2.5f, 9.f})
    for (int c = 0; c < 10; ++c) spots.push_back({-18.f + c * 4.f, 0, z});
  std::vector<size_t> trip(20);
  rt.RegisterScene("s", [&](engine::Scene& s) {
    for (int i = 0; i < 20; ++i) {
      auto* o = s.CreateObject("npc");
      o->transform().SetPosition({-18.f + i * 1.8f, 0, 2.5f});
      agents.push_back(o->AddComponent<NavAgent>());
    }
  });
  rt.LoadScene("s");
  auto keepWalking = [&] {
    for (size_t i = 0; i < agents.size(); ++i) {
      NavAgent* a = agents[i];
      if (!a->hasPath() || (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance))
        a->SetDestination(spots[trip[i]++ % 2 ? 39 - i : i]);
    }
  };
  for (int i = 0; i < 120; ++i) {
    keepWalking();
    rt.Frame(1.f / 60.f);
  }
  for (auto _ : state) {
    keepWalking();
    rt.Frame(1.f / 60.f);
  }
  int moving = 0;
  size_t trips = 0;
  for (size_t i = 0; i < agents.size(); ++i) {
    moving += glm::length(agents[i]->velocity()) > 0.5f;
    trips += trip[i];
  }
  state.counters["moving"] = moving;  // of 20 at the end: they are still walking, not stuck
  state.counters["trips"] = static_cast<double>(trips);
  rt.RemoveSystem(&world);
}
BENCHMARK(BM_NavAgents20)->Unit(benchmark::kMicrosecond);

}  // namespace
