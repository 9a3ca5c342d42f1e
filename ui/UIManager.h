#pragma once
// The HUD's keeper: holds the labels and panels of the gameplay scene and opens and closes them
// for the rest of the game. One per gameplay scene; a later one replaces the earlier.
// The controls and pop-ups not listed here join as the pieces that use them are built.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/state/Types.h"
#include "engine/ui/Button.h"
#include "game/AutoHidePanel.h"
#include "ui/ButtonHold.h"
#include "ui/HoldButton.h"
#include "ui/PanelEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

class PopupRate;

class UIManager : public engine::Component, public IHudAds {
 public:
  static inline UIManager* instance = nullptr;

  ButtonHold* digButton = nullptr;
  ButtonHold* digButton2 = nullptr;
  ButtonHold* breakButton = nullptr;
  engine::GameObject* cross = nullptr;        // the crosshair
  engine::ui::RectWidget* crosshairUI = nullptr;  // the point dig and throw rays go through
  engine::ui::Button* collectButton = nullptr;
  engine::ui::Text* collectText = nullptr;  // the tap control's label: what a tap does
  HoldButton* openButton = nullptr;
  engine::ui::Text* openText = nullptr;     // the hold control's label
  engine::ui::Image* fillImage = nullptr;     // the ring of a hold in progress
  AutoHidePanel* oreInfoPanel = nullptr;
  engine::ui::Text* oreNameText = nullptr;
  engine::GameObject* sellUi = nullptr;
  engine::ui::Text* sellPriceText = nullptr;
  engine::GameObject* buyUi = nullptr;
  engine::ui::Text* buyNameText = nullptr;
  engine::ui::Text* buyPriceText = nullptr;
  engine::ui::Text* buyDescriptionText = nullptr;
  engine::GameObject* busted = nullptr;
  engine::ui::Text* bustedText = nullptr;
  engine::GameObject* chatPrice = nullptr;    // the price bubble over the guard
  engine::ui::Text* chatPriceText = nullptr;
  AutoHidePanel* sellDonePop = nullptr;
  engine::ui::Text* sellDonePrice = nullptr;
  std::vector<engine::GameObject*> ads;       // native-ad holders
  bool isShowImmersive = false;               // from the remote configuration

  engine::GameObject* notice = nullptr;  // the notice banner, with a Text
  PanelEvent* panelEvent = nullptr;      // the event countdown panel
  PanelEvent* panelMission = nullptr;    // the mission panel
  engine::ui::Text* numSodaText = nullptr;
  engine::GameObject* useSodaBtn = nullptr;
  engine::GameObject* popupRate = nullptr;  // the rating prompt; opened by ShowRate
  PopupRate* rate = nullptr;                // its component (null: looked up on popupRate)
  engine::GameObject* uiDoneTut = nullptr;  // the tutorial-finished reward panel
  engine::Link<ISoundFx> sound{this, "sound"};              
  std::function<void(float multiplier)> setClock;  // stops (0) and restarts (1) the game clock
  bool useSodaUsable = false;

  void OnCreate() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  void HideAds() override;
  void UnHideAds() override;
  void ShowNotice(bool isShow, const std::string& txt);
  // Texts per reason: set by the busted screen's owner; `none` leaves the text as it is.
  std::string bustedReasons[5];
  void ShowBusted(bool isEnable, ReasonDie d);
  void ShowSell(int price);
  void HideSell();
  void ShowPrice(float val);
  void ShowSellDone(int p);
  void ShowBuy(const std::string& name, int price, const std::string& des);
  void HideBuy();
  void UpdateUiSoda(int count, int max);
  void ShowRate();
  // Credits the tutorial reward (dollars and money alike) out of sight and holds the clock
  // until the player claims it; ClaimDoneTut shows the gain on the counters and lets the clock run.
  static constexpr int kDoneTutReward = 50;
  void ShowUiDoneTut();
  void ClaimDoneTut();
};

}  // namespace game
