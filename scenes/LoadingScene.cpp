#include "scenes/BootScenes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "game/boot/DataManager.h"
#include "scenes/BootUi.h"
#include "scenes/SceneData.h"
#include "services/BuiltInStartup.h"
#include "services/NoAds.h"
#include "ui/SliderPro.h"

namespace scenes {
namespace {

using nlohmann::json;

// What the DataManager's start-up link binds to: the built-in values, until the remote
// configuration's start-up is built into the game.
void AddRemoteStartup(engine::Scene& scene, const json& startup) {
  auto* s = scene.CreateObject("RemoteStartup")->AddComponent<services::BuiltInStartup>();
  s->isShowChooseMode = Value<int>(startup, "isShowChooseMode", s->isShowChooseMode);
  s->isShowFirstOA = Value<int>(startup, "isShowFirstOA", s->isShowFirstOA);
  s->firstSessionOA = Value<int>(startup, "firstSessionOA", s->firstSessionOA);
}

}  // namespace

void BuildLoading(engine::Scene& scene) {
  json data = LoadBootData();
  const json loading = data.value("loading", json::object());
  Hud hud;
  BuildBootScreen(scene, loading, hud);

  AddRemoteStartup(scene, loading.value("startup", json::object()));
  scene.CreateObject("Ads")->AddComponent<services::NoAds>();

  auto* dm = scene.CreateObject("DataManager")->AddComponent<game::DataManager>();
  dm->tips = Value<std::vector<std::string>>(loading, "tips", {});
  dm->speed = Value<float>(loading, "speed", dm->speed);
  dm->transDuration = Value<float>(loading, "transDuration", dm->transDuration);
  dm->isTest = Value<bool>(loading, "isTest", dm->isTest);
  dm->tipText = hud.Part<engine::ui::Text>("tipText");
  if (auto* barObj = hud.Node("bar")) {
    auto* bar = barObj->AddComponent<game::SliderPro>();
    bar->Fill = hud.Part<engine::ui::Image>("barFill");
    bar->Handle = hud.Part<engine::ui::RectWidget>("barHandle");
    dm->bar = bar;
  } else {
    engine::log::Error("loading scene: no node 'bar'; the progress is not shown");
  }
  dm->objLoading = hud.Node("objLoading");
  dm->objChooseMap = hud.Node("objChooseMap");
  dm->loadingMap = hud.Node("loadingMap");
  dm->playBtn = hud.Part<engine::ui::Button>("playBtn");
}

}  // namespace scenes
