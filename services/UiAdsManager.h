#pragma once
// The HUD's buttons that close (or open) a panel with a forced ad: each handler plays the button
// sound, asks for the forced ad at its placement, and shows the native ad views again (or hides
// them, when the settings open). The placement gate decides whether an ad comes; the panel's
// own close is bound to the same button and goes on at once. The scene binds the handlers.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "game/Links.h"

#include <string>

namespace services {

class UiAdsManager : public engine::Component {
 public:
  engine::Link<game::IAds> ads{this, "ads"};
  engine::Link<game::ISoundFx> sound{this, "sound", engine::LinkNeed::Optional};
  engine::Link<game::IHudAds> hud{this, "hud", engine::LinkNeed::Optional};

  void AdsBtnCloseSpeedFlower() { CloseWithViews("closeSpeedFlower"); }
  void AdsBtnCloseEnoughBottles() { CloseWithViews("closeEnoughBottles"); }
  void AdsBtnCloseBuy() { CloseWithViews("closeBuy"); }
  void AdsBtnCloseBottles() { CloseWithViews("closeBottles"); }
  void AdsBtnCloseSoda() { CloseWithViews("closeSoda"); }
  void AdsBtnCloseCheese() { CloseWithViews("closeCheese"); }
  void AdsBtnCloseSetting();
  void AdsBtnSetting();

 private:
  // The views come back before the sound and the request.
  void CloseWithViews(const std::string& placement);
  void Request(const std::string& placement);
};

}  // namespace services
