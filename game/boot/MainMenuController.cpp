/*
 * Switches between the menu and its panels by turning scene objects on and off, with no record of
 * which one is open. Objects the scene left null are passed over.
 */
#include "game/boot/MainMenuController.h"

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/OpenUrl.h"
#include "game/boot/GameManager.h"

namespace game {
namespace {
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void MainMenuController::Click() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySFX("click");
}

void MainMenuController::GoBackToMainMenu() {
  Click();
  Show(mainMenu, true);
  HideAllPanels();
}

// HideAllPanels also turns off panelsLayoutScreen, so it has to run before the layout and the
// chosen panel are shown; the other way round would leave the screen blank.
void MainMenuController::ShowPanel(engine::GameObject* panel) {
  Click();
  HideAllPanels();
  Show(mainMenu, false);
  Show(panelsLayoutScreen, true);
  Show(panel, true);
}

void MainMenuController::HideAllPanels() {
  for (auto* p : {ratePanel, policyPanel, exitPanel, settingsPanel, panelsLayoutScreen}) Show(p, false);
}

void MainMenuController::OnPlay() {
  Click();
  if (GameManager::Instance) GameManager::Instance->LoadGameplay();
}

void MainMenuController::ExitGame() {
  Click();
  runtime().Quit();
}

void MainMenuController::OnPolicyYesButtonClick() {
  Click();
  engine::platform::OpenURL(privacyPolicyAddress);
}

}  // namespace game
