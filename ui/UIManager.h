#pragma once
// The HUD's keeper: holds the labels and panels of the gameplay scene and opens and closes them
// for the rest of the game. One per gameplay scene; a later one replaces the earlier.
// The controls and pop-ups not listed here join as the pieces that use them are built.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "ui/PanelEvent.h"

#include <string>

namespace game {

class UIManager : public engine::Component {
 public:
  static inline UIManager* instance = nullptr;

  engine::GameObject* notice = nullptr;  // the notice banner, with a Text
  PanelEvent* panelEvent = nullptr;      // the event countdown panel
  PanelEvent* panelMission = nullptr;    // the mission panel
  engine::ui::Text* numSodaText = nullptr;
  engine::GameObject* useSodaBtn = nullptr;
  engine::GameObject* popupRate = nullptr;  // the rating prompt; opened by ShowRate
  bool useSodaUsable = false;

  void OnCreate() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  void ShowNotice(bool isShow, const std::string& txt);
  void UpdateUiSoda(int count, int max);
  void ShowRate();
};

}  // namespace game
