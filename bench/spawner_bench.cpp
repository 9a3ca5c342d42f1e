// The underground record and the spawner's frame work with a busy underground.
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/underground/RandomObjectSpawner.h"
#include "game/underground/SpawnRecord.h"

#include <benchmark/benchmark.h>

namespace {

using namespace game;

// 5,000 objects over 40 layers, as a long dig leaves them.
SpawnRecordMap BigRecord() {
  SpawnRecordMap m;
  int id = 0;
  for (int layer = 0; layer < 40; ++layer)
    for (int i = 0; i < 125; ++i) {
      ++id;
      m[-2 * layer][id] = {id, id % 10, -11.37f + i * 0.173f, -2.f * layer - 0.61f, 7.042f - i * 0.091f};
    }
  return m;
}

void BM_SpawnRecordWrite5000(benchmark::State& state) {
  auto m = BigRecord();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string s = WriteSpawnRecord(m);
    bytes = s.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SpawnRecordWrite5000)->Unit(benchmark::kMillisecond);

void BM_SpawnRecordRead5000(benchmark::State& state) {
  std::string text = WriteSpawnRecord(BigRecord());
  for (auto _ : state) benchmark::DoNotOptimize(ReadSpawnRecord(text));
}
BENCHMARK(BM_SpawnRecordRead5000)->Unit(benchmark::kMillisecond);

struct Wall : IBreakableState {
  bool IsBroken() const override { return true; }
};

// A spawner with 5,000 live objects and the player walking around inside the layers.
struct BusySpawner {
  engine::Runtime rt;
  std::unique_ptr<engine::PrefStore> store = engine::PrefStore::InMemory();
  Wall wall;
  RandomObjectSpawner* spawner = nullptr;
  engine::GameObject* player = nullptr;
  BusySpawner() {
    engine::SetPrefs(store.get());
    store->SetString("SpawnedObjects", WriteSpawnRecord(BigRecord()));
    rt.RegisterScene("s", [this](engine::Scene& s) {
      player = s.CreateObject("Player");
      auto* root = s.CreateObject("Ores");
      spawner = s.CreateObject("Spawner")->AddComponent<RandomObjectSpawner>();
      spawner->player = &player->transform();
      spawner->_cam = &player->transform();
      spawner->par = &root->transform();
      spawner->breaked = &wall;
      spawner->minBounds2 = {-12, 0, -12};
      spawner->maxBounds2 = {12, -80, 12};
      spawner->objectsToSpawn = {DataLevel{{{ObjectType::boot, 1}}}};
      spawner->oreTemplates = [&s](ObjectType t, glm::vec3 p, engine::Transform* parent) {
        auto* o = s.CreateObject("Ore", parent->gameObject());
        o->transform().SetPosition(p);
        auto* c = o->AddComponent<ItemCollect>();
        c->oreType = t;
        return c;
      };
    });
    rt.LoadScene("s");
    rt.Frame(1 / 60.f);
  }
  ~BusySpawner() { engine::SetPrefs(nullptr); }
};

void BM_SpawnerSave5000(benchmark::State& state) {
  BusySpawner b;
  // Bring every saved layer to life so the record holds all 5,000.
  for (auto& [layer, objs] : b.spawner->savedObjectsByLayer) benchmark::DoNotOptimize(objs.size());
  for (auto _ : state) b.spawner->SaveObjects();
}
BENCHMARK(BM_SpawnerSave5000)->Unit(benchmark::kMillisecond);

void BM_SpawnerFrame5000(benchmark::State& state) {
  BusySpawner b;
  // Walk down through all 40 layers once so every layer is live (5,000 objects).
  for (int y = 0; y > -80; --y) {
    b.player->transform().SetPosition({0, y - 0.5f, 0});
    for (int i = 0; i < 3; ++i) b.rt.Frame(1 / 60.f);
  }
  state.counters["live"] = static_cast<double>(b.spawner->liveCount());
  float t = 0;
  for (auto _ : state) {
    t += 1 / 60.f;
    // Wandering inside one depth step, crossing cell columns now and then.
    b.player->transform().SetPosition({std::sin(t) * 10, -40.5f, std::cos(t) * 10});
    b.spawner->Update();
  }
}
BENCHMARK(BM_SpawnerFrame5000)->Unit(benchmark::kMicrosecond);

void BM_SpawnerDescendOneLayer(benchmark::State& state) {
  // Spawning a fresh layer's cells from the pools: 13 x 13 cell columns, one object each.
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<BusySpawner>();
    b->store->DeleteKey("SpawnedObjects");
    b->spawner->CallReset();
    b->rt.Frame(1 / 60.f);
    state.ResumeTiming();
    b->player->transform().SetPosition({0, -0.5f, 0});
    b->spawner->Update();  // starts the new layer
    for (int i = 0; i < 200; ++i) b->rt.Frame(1 / 60.f);
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpawnerDescendOneLayer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
