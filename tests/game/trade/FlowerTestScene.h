#pragma once
// A small scene for the flower and the water bottles: the canteen's pot, a canvas, a camera,
// the mission chain and the money, with the real builders, the real tween system and an
// in-memory store, stepped at 1/60 s. The links are recording fakes the tests read.
#include "app/lib/EngineSystems.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "harness/Recorders.h"
#include "game/missions/MissionManager.h"
#include "game/state/CurrencyManager.h"
#include "game/trade/Flower.h"
#include "game/trade/WaterToGive.h"
#include "game/trade/WaterToTake.h"
#include "scenes/FlowerBuilder.h"
#include "ui/FlowerPopups.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flower_test {

class Scene {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit Scene(std::function<void(engine::PrefStore&)> before = {}) {
    engine::SetPrefs(store_.get());
    if (before) before(*store_);
    rt_.RegisterScene("Flower", [this](engine::Scene& s) { Build(s); });
    rt_.LoadScene("Flower");
    Step();  // every Start has run
  }
  ~Scene() {
    systems_.reset();
    engine::SetPrefs(nullptr);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt_.Frame(kFrame);
  }
  void StepSeconds(double s) { Step(static_cast<int>(std::lround(s / kFrame))); }
  // One clock tick per call, the way the day clock drives the flower.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) parts.flower->OnUpdateTime();
  }

  engine::PrefStore& prefs() { return *store_; }
  engine::Runtime& rt() { return rt_; }
  bool Active(const char* name) {
    auto* o = rt_.activeScene()->Find(name);
    return o && o->activeInHierarchy();
  }

  scenes::FlowerParts parts;
  scenes::BottleParts bottles;
  game::WaterToTake* takings = nullptr;
  game::CurrencyManager* currency = nullptr;
  engine::GameObject* collectPoint = nullptr;
  testing_support::RecordingSoundFx sound;
  testing_support::RecordingAds ads;  // also the HUD's ad views
  testing_support::RecordingAnalytics analytics;
  int claims = 0;

 private:
  void Build(engine::Scene& s) {
    auto* pot = s.CreateObject("Canteen/FlowerPlace/Pot");
    pot->transform().SetPosition({26.3f, 0.8f, 8.2f});
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* camera = s.CreateObject("Main Camera");
    camera->transform().SetPosition({25.f, 1.6f, 8.2f});
    s.CreateObject("MissionManager")->AddComponent<game::MissionManager>();
    currency = s.CreateObject("CurrencyManager")->AddComponent<game::CurrencyManager>();
    collectPoint = s.CreateObject("PosCollect");
    collectPoint->transform().SetPosition({24.f, 1.f, 10.f});

    parts = scenes::BuildFlower(s, canvas, &camera->transform());
    parts.flower->sound = &sound;
    parts.flower->rewardedAds = &ads;
    parts.flower->analytics = &analytics;
    parts.popups->sound = &sound;
    parts.popups->hud = &ads;
    parts.popups->ads = &ads;
    parts.popups->rewardedAds = &ads;
    parts.popups->currency = currency;
    parts.popups->analytics = &analytics;

    bottles = scenes::BuildWaterBottles(s, camera);
    takings = scenes::BuildTakings(s, collectPoint);
    takings->sound = &sound;
    takings->claim = [this] { ++claims; };
  }

  std::unique_ptr<engine::PrefStore> store_ = engine::PrefStore::InMemory();
  engine::Runtime rt_{1};
  std::unique_ptr<app::EngineSystems> systems_ = std::make_unique<app::EngineSystems>(rt_);
};

}  // namespace flower_test
