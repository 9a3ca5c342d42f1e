#pragma once
// MainMenuController: the main menu and its four panels (rate, policy, exit, settings). When the
// scene starts it shows the menu. Every operation first plays the effect "click" of the
// AudioManager, when there is one. A panel is shown alone, over `panelsLayoutScreen`, with the
// menu hidden. OnPlay opens the game through the GameManager, and does nothing more when there
// is none; ExitGame quits; the policy panel's Yes opens `privacyPolicyAddress`.
#include "engine/core/Component.h"

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class MainMenuController : public engine::Component {
 public:
  engine::GameObject* mainMenu = nullptr;            // scene
  engine::GameObject* ratePanel = nullptr;           // scene
  engine::GameObject* policyPanel = nullptr;         // scene
  engine::GameObject* exitPanel = nullptr;           // scene
  engine::GameObject* settingsPanel = nullptr;       // scene
  engine::GameObject* panelsLayoutScreen = nullptr;  // scene
  std::string privacyPolicyAddress;                  // data

  void Start() override { GoBackToMainMenu(); }

  void GoBackToMainMenu();
  void ShowRatePanel() { ShowPanel(ratePanel); }
  void ShowPolicyPanel() { ShowPanel(policyPanel); }
  void ShowExitPanel() { ShowPanel(exitPanel); }
  void ShowSettingsPanel() { ShowPanel(settingsPanel); }
  void HideAllPanels();
  void OnPlay();
  void ExitGame();
  void OnRateYesButtonClick() { Click(); }
  void OnPolicyYesButtonClick();

 private:
  void ShowPanel(engine::GameObject* panel);
  static void Click();
};

}  // namespace game
