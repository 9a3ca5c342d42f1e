// Navigation: on a cell-block-sized floor of boxes, a path query across it, one frame of a
// crowd of twenty and the bake; on the real cell block, the bake a scene load pays and one
// crowd step of the walk to lunch.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/Nav.h"
#include "../tests/engine/nav/CellBlockNav.h"
#include "../tests/engine/nav/NavTestGeometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
  engine::log::SetLevel(engine::log::Level::Warn);
  auto g = CellBlock();
  for (auto _ : state) {
    engine::nav::NavMesh m;
    benchmark::DoNotOptimize(m.Bake(g.vertices, g.indices));
  }
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);

void BM_NavPath(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Warn);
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
  engine::log::SetLevel(engine::log::Level::Warn);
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

// The real cell block's collected geometry (doors left out) at the cell block's settings.
// Arg 0: the building alone, as the game should bake it; 1: with the 120 x 60 m of ground
// outside the walls, which nobody walks.
void BM_NavBakeCellBlock(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Warn);
  navtest::CellBlockScene cb;
  auto g = engine::nav::CollectNavGeometry(cb.scene(), cb.WithoutDoors(state.range(0) != 0));
  auto settings = navtest::CellBlockScene::Settings();
  int polys = 0;
  for (auto _ : state) {
    engine::nav::NavMesh m;
    benchmark::DoNotOptimize(m.Bake(g.vertices, g.indices, settings));
    polys = m.polygonCount();
  }
  state.counters["tris"] = static_cast<double>(g.triangleCount());
  state.counters["polys"] = polys;
}
BENCHMARK(BM_NavBakeCellBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Eight of the cell block's people walk from the cells, the corridor and the guard post to the
// canteen's seats through the cell-block doorway, all at once, and back once all are seated;
// one iteration is one crowd step of 1/60 s.
void BM_NavCrowdLunch(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Warn);
  navtest::CellBlockScene cb;
  NavWorld world;
  auto g = cb.Geometry();
  world.Bake(g.vertices, g.indices, navtest::CellBlockScene::Settings(true));
  // Homes in the four open cells, at the guard post and along the corridor's south wall; seats
  // spread over the canteen so that nobody seated stands in another's way.
  const std::vector<glm::vec3> homes{{4.5f, 0, 1.2f},  {7.5f, 0, 1.2f}, {10.5f, 0, 1.2f}, {13.5f, 0, 1.2f},
                                     {-2.6f, 0, -1.2f}, {0.5f, 0, -2.4f}, {5.f, 0, -2.4f},  {11.f, 0, -2.4f}};
  const std::vector<glm::vec3> seats{{17, 0, -2.3f}, {19, 0, -2.3f}, {21, 0, -2.3f},     {23, 0, -2.3f},
                                     {25, 0, -2.3f}, {21, 0, 2.7f},  {25.8f, 0, 4.5f}, {16.2f, 0, 6.5f}};
  std::vector<NavAgent*> agents;
  for (size_t i = 0; i < homes.size(); ++i) {
    auto* o = cb.scene().CreateObject("walker");
    o->transform().SetPosition(homes[i]);
    agents.push_back(o->AddComponent<NavAgent>());
  }
  bool toLunch = false;
  int legFrames = 0, legs = 0, cutShort = 0;
  auto there = [](NavAgent* a) { return !a->pathPending() && a->remainingDistance() <= a->stoppingDistance; };
  auto nextLeg = [&] {
    toLunch = !toLunch;
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(toLunch ? seats[i] : homes[i]);
    legFrames = 0;
  };
  auto frame = [&] {
    bool all = std::all_of(agents.begin(), agents.end(), there);
    if (all || legFrames >= 60 * 30) {
      cutShort += !all;
      ++legs;
      nextLeg();
    }
    world.Step(1.f / 60.f);
    ++legFrames;
  };
  nextLeg();
  for (int i = 0; i < 120; ++i) frame();
  for (auto _ : state) frame();
  int moving = 0;
  for (NavAgent* a : agents) moving += glm::length(a->velocity()) > 0.5f;
  state.counters["moving"] = moving;      // of 8 when the run ended
  state.counters["legs"] = legs;          // walks there or back that all finished
  state.counters["cutShort"] = cutShort;  // legs someone had not finished in 30 s
}
BENCHMARK(BM_NavCrowdLunch)->Unit(benchmark::kMicrosecond);

}  // namespace
