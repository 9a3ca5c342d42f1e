#pragma once
// The gameplay scene as the benchmarks load it: a fresh store in a temporary folder, the chain
// standing at a given mission, the engine systems of the game, headless.
#include "app/lib/EngineSystems.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/flow/FlowManager.h"
#include "scenes/GameplayScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace bench {

// Runs `body` on a loaded gameplay scene in a fresh store where the chain stands at `mission`.
inline void WithGameplay(benchmark::State& state, int mission, const std::function<void(engine::Runtime&)>& body) {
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

// Lunch (mission 14): the doors are open and everybody is on his way to the canteen.
inline void GoToLunch(engine::Runtime& rt) {
  for (int i = 0; i < 10; ++i) rt.Frame(1.f / 60.f);
  auto* flow = game::FlowManager::instance;
  flow->uiElapsedTime = 720 - 0.01f;
  flow->lastSecond = -1;
  for (int i = 0; i < 300; ++i) rt.Frame(1.f / 60.f);
}
inline constexpr int kLunchMission = 14;

}  // namespace bench
