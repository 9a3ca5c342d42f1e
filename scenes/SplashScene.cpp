/*
 * Builds the splash scene from the "splash" part of the boot data; the boot screen comes first
 * because it fills the Hud in which the loading bar is then looked up, and missing values keep the
 * managers' own defaults.
 */
#include "scenes/BootScenes.h"

#include "engine/ui/Ui.h"
#include "game/boot/GameManager.h"
#include "game/boot/SplashScreenManager.h"
#include "scenes/BootUi.h"
#include "scenes/SceneData.h"

namespace scenes {

using nlohmann::json;

void BuildSplash(engine::Scene& scene) {
  json data = LoadBootData();
  const json splash = data.value("splash", json::object());
  Hud hud;
  BuildBootScreen(scene, splash, hud);

  auto* gm = scene.CreateObject("GameManager")->AddComponent<game::GameManager>();
  gm->nextScene = Value<std::string>(splash, "nextScene", gm->nextScene);
  auto* s = scene.CreateObject("SplashScreenManager")->AddComponent<game::SplashScreenManager>();
  s->splashDuration = Value<float>(splash, "splashDuration", s->splashDuration);
  s->loadingBar = hud.Part<engine::ui::Image>("loadingBar");
}

}  // namespace scenes
