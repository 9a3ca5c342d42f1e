// Physics: one fixed step of a cell block with the player walking into a corner (goal: median at
// most 0.2 ms), a thousand crosshair rays, and the player walking round the bottom of a narrow
// dug shaft of terrain triangles.
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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
      o->transform().SetLocalPosition(at);
      o->AddComponent<ph::BoxCollider>()->SetSize(size);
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
    player->transform().SetLocalPosition({-16.5f, 0.01f, -1.5f});  // in the first cell
    cc = player->AddComponent<ph::CharacterController>();
    cc->SetHeight(1.8f);
    cc->SetRadius(0.4f);
    cc->SetCenter({0, 0.9f, 0});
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

// A shaft 1.5 m across and 24 m deep, dug as terrain is: bumpy walls of small triangles, in
// chunk meshes 8 m tall, on a floor. The capsule's bounds in it reach a great many of them.
struct DugShaft {
  engine::Runtime rt{1};
  ph::PhysicsWorld world;
  engine::GameObject* player = nullptr;
  ph::CharacterController* cc = nullptr;

  DugShaft() {
    rt.AddSystem(&world);
    rt.RegisterScene("shaft", [](engine::Scene&) {});
    rt.LoadScene("shaft");
    engine::Scene& s = *rt.activeScene();
    const int sides = 32, ringsPerChunk = 32;
    const float ring = 0.25f;
    for (int chunk = 0; chunk < 3; ++chunk) {
      std::vector<glm::vec3> pos;
      std::vector<uint32_t> idx;
      for (int r = 0; r <= ringsPerChunk; ++r) {
        float y = -(chunk * ringsPerChunk + r) * ring;
        for (int k = 0; k < sides; ++k) {
          float a = 6.2831853f * k / sides;
          float rad = 0.75f + 0.04f * std::sin(3.f * a + y * 5.f) + 0.03f * std::cos(7.f * a - y * 3.f);
          pos.push_back({rad * std::cos(a), y, rad * std::sin(a)});
        }
      }
      for (int r = 0; r < ringsPerChunk; ++r)
        for (int k = 0; k < sides; ++k) {
          uint32_t a = r * sides + k, b = r * sides + (k + 1) % sides, c = a + sides, d = b + sides;
          idx.insert(idx.end(), {a, c, b, b, c, d});
        }
      engine::GameObject* o = s.CreateObject("chunk");
      o->AddComponent<ph::MeshCollider>()->SetMesh(pos, idx);
    }
    engine::GameObject* floor = s.CreateObject("floor");
    floor->transform().SetLocalPosition({0, -24.5f, 0});
    floor->AddComponent<ph::BoxCollider>()->SetSize({4, 1, 4});
    world.SyncTransforms();
    player = s.CreateObject("player");
    player->transform().SetLocalPosition({0, -23.99f, 0});
    cc = player->AddComponent<ph::CharacterController>();
    cc->SetHeight(1.8f);
    cc->SetRadius(0.4f);
    cc->SetCenter({0, 0.9f, 0});
    for (int i = 0; i < 3; ++i) rt.Frame(1.f / 50);
  }
  ~DugShaft() { rt.RemoveSystem(&world); }
};

void BM_PhysicsStepDugShaft(benchmark::State& state) {
  DugShaft shaft;
  const float dt = 1.f / 50;
  int frame = 0;
  float lowest = 0;
  for (auto _ : state) {
    // Round and round against the wall, with now and then a still frame as the bot digs.
    float a = 0.05f * frame;
    glm::vec3 walk = frame % 8 == 7 ? glm::vec3(0.f) : glm::vec3(std::cos(a), 0, std::sin(a)) * 3.f;
    shaft.cc->Move((walk + glm::vec3(0, -2, 0)) * dt);
    shaft.world.Step(dt);
    lowest = std::min(lowest, shaft.player->transform().position().y);
    ++frame;
  }
  glm::vec3 at = shaft.player->transform().position();
  state.counters["grounded"] = shaft.cc->isGrounded() ? 1 : 0;
  state.counters["inside"] = (std::hypot(at.x, at.z) < 0.45f && lowest > -24.05f) ? 1 : 0;
}
BENCHMARK(BM_PhysicsStepDugShaft)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
