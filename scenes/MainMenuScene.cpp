#include "scenes/BootScenes.h"

#include "audio/AudioSetup.h"
#include "game/boot/GameManager.h"
#include "game/boot/MainMenuController.h"
#include "scenes/BootUi.h"
#include "scenes/SceneData.h"

namespace scenes {

using nlohmann::json;

void BuildMainMenu(engine::Scene& scene) {
  json data = LoadBootData();
  const json menu = data.value("menu", json::object());
  Hud hud;
  BuildBootScreen(scene, menu, hud);

  // The menu's clicks; it outlives the scene, and a later one (the game's) gives way to it.
  // No music of its own: the game's music switch governs the game's music.
  auto* am = scene.CreateObject("AudioManager")->AddComponent<game::AudioManager>();
  game::AssignSounds(*am, game::SoundBank());
  am->musicSounds.clear();
  // Play opens the game through the splash; a GameManager that came before keeps its place.
  scene.CreateObject("GameManager")->AddComponent<game::GameManager>();

  auto* c = scene.CreateObject("MainMenuController")->AddComponent<game::MainMenuController>();
  c->mainMenu = hud.Node("mainMenu");
  c->ratePanel = hud.Node("ratePanel");
  c->policyPanel = hud.Node("policyPanel");
  c->exitPanel = hud.Node("exitPanel");
  c->settingsPanel = hud.Node("settingsPanel");
  c->panelsLayoutScreen = hud.Node("panelsLayoutScreen");
  c->privacyPolicyAddress = Value<std::string>(data, "privacyPolicyAddress", "");
  if (c->privacyPolicyAddress.empty()) engine::log::Error("main menu: boot.json has no privacyPolicyAddress");

  WireBootActions(menu, hud,
                  {{"OnPlay", [c] { c->OnPlay(); }},
                   {"ShowRatePanel", [c] { c->ShowRatePanel(); }},
                   {"ShowPolicyPanel", [c] { c->ShowPolicyPanel(); }},
                   {"ShowExitPanel", [c] { c->ShowExitPanel(); }},
                   {"ShowSettingsPanel", [c] { c->ShowSettingsPanel(); }},
                   {"GoBackToMainMenu", [c] { c->GoBackToMainMenu(); }},
                   {"ExitGame", [c] { c->ExitGame(); }},
                   {"OnRateYesButtonClick", [c] { c->OnRateYesButtonClick(); }},
                   {"OnPolicyYesButtonClick", [c] { c->OnPolicyYesButtonClick(); }}});
}

}  // namespace scenes
