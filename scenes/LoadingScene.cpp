/*
 * Builds the loading screen from the boot data and hands its widgets and settings to a
 * DataManager. BuildBootScreen has to come first, since it fills the Hud that the lookups below
 * read. The Hud is a local that ends with the function; only the pointers taken from it live on.
 */
#include "scenes/BootScenes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "game/boot/DataManager.h"
#include "scenes/BootUi.h"
#include "scenes/SceneData.h"
#include "ui/SliderPro.h"

namespace scenes {

using nlohmann::json;

void BuildLoading(engine::Scene& scene) {
  json data = LoadBootData();
  const json loading = data.value("loading", json::object());
  Hud hud;
  BuildBootScreen(scene, loading, hud);

  // The start-up (remote configuration, ad layer) and the ad facade live in the persistent
  // scene, where the DataManager's links find them.
  auto* dm = scene.CreateObject("DataManager")->AddComponent<game::DataManager>();
  dm->tips = Value<std::vector<std::string>>(loading, "tips", {});
  // The field's present value is the fallback, so a key absent from the data keeps the
  // DataManager's own default.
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
  // Node returns null without logging, unlike Part, so a missing panel shows up only as a null
  // link.
  dm->objLoading = hud.Node("objLoading");
  dm->objChooseMap = hud.Node("objChooseMap");
  dm->loadingMap = hud.Node("loadingMap");
  dm->playBtn = hud.Part<engine::ui::Button>("playBtn");
}

}  // namespace scenes
