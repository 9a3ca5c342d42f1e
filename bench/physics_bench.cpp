// Physics: one fixed step of a cell block with the player walking into a corner (goal: median at
// most 0.2 ms), and a thousand crosshair rays.
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

namespace ph = engine::physics;

// A row of cells: floor, ceiling, back and side walls, bars, beds and tables; 40-odd boxes.
struct CellBlock {
  engine::Runtime rt{1};
  ph::PhysicsWorld world;
  engine::GameObject* player = nullptr;
  ph::CharacterController* cc = nullptr;

  CellBlock() {
    rt.AddSystem(&world);
    rt.RegisterScene("cells", [](engine::Scene&) {});
    rt.LoadScene("cells");
    engine::Scene& s = *rt.activeScene();
    auto box = [&](glm::vec3 at, glm::vec3 size, const char* tag = "Untagged") {
      engine::GameObject* o = s.CreateObject("box");
      o->tag = tag;
      o->transform().localPosition = at;
      o->AddComponent<ph::BoxCollider>()->size = size;
    };
    box({0, -0.5f, 0}, {40, 1, 12}, "Beach");
    box({0, 3.5f, 0}, {40, 1, 12});
    box({0, 1.5f, -6}, {40, 3, 0.2f});
    for (int i = 0; i < 8; ++i) {
      float x = -16 + i * 4.f;
      box({x - 2, 1.5f, -3}, {0.2f, 3, 6});         // side wall
      box({x, 1.5f, 0.05f}, {3.6f, 3, 0.1f});       // bars, seen as one slab
      box({x - 1.2f, 0.25f, -4.5f}, {0.9f, 0.5f, 2});  // bed
      box({x + 1.2f, 0.4f, -5.2f}, {0.8f, 0.8f, 0.6f});  // table
    }
    box({18, 1.5f, -3}, {0.2f, 3, 6});
    world.SyncTransforms();
    player = s.CreateObject("player");
    player->transform().localPosition = {-16.5f, 0.01f, -1.5f};  // in the first cell
    cc = player->AddComponent<ph::CharacterController>();
    cc->height = 1.8f;
    cc->radius = 0.4f;
    cc->center = {0, 0.9f, 0};
    for (int i = 0; i < 3; ++i) rt.Frame(1.f / 50);
  }
  ~CellBlock() { rt.RemoveSystem(&world); }
};

void BM_PhysicsStepCornerWalk(benchmark::State& state) {
  CellBlock block;
  // Towards the corner of the side wall (x = -18) and the bars (z = 0).
  const glm::vec3 intoCorner = glm::normalize(glm::vec3(-1, 0, 1)) * 3.f;
  const float dt = 1.f / 50;
  for (auto _ : state) {
    block.cc->Move((intoCorner + glm::vec3(0, -2, 0)) * dt);
    block.world.Step(dt);
  }
  glm::vec3 at = block.player->transform().position();
  state.counters["grounded"] = block.cc->isGrounded() ? 1 : 0;
  state.counters["in_corner"] = (at.x < -17.45f && at.z > -0.45f) ? 1 : 0;
  state.counters["colliders"] = static_cast<double>(block.world.colliderCount());
}
BENCHMARK(BM_PhysicsStepCornerWalk)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Raycast1000(benchmark::State& state) {
  CellBlock block;
  size_t hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // Rays from the player's eye fanned over the view, the length of the dig ray.
      float yaw = -1.2f + 2.4f * (i % 40) / 40.f, pitch = -0.6f + 1.2f * (i / 40) / 25.f;
      glm::vec3 dir(std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
      auto hit = block.world.Raycast(block.player->transform().position() + glm::vec3(0, 1.6f, 0), dir, 50,
                                     ph::kAllLayers & ~ph::LayerBit(8), ph::QueryTriggers::Ignore);
      hits += hit.has_value();
      benchmark::DoNotOptimize(hit);
    }
  }
  state.counters["hit_share"] = static_cast<double>(hits) / (1000.0 * state.iterations());
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
