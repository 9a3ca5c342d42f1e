#pragma once
// The full-screen ad on our own UI: the creative's picture, its title, an "Ad" mark, the time
// left and a close control, on a canvas above every HUD. While it shows the game stands still
// (scaled time stops) and the cover takes every touch. A rewarded ad earns its reward when its
// time has run; its close control is there from the start, under the rule that closing early
// gives nothing. An interstitial's close control comes at its end. Esc, the desktop's back key,
// closes the ad on screen at any time (under the same rule) instead of quitting the game. An ad
// from an exchange over HTTP brings its decoded picture; a house ad's is drawn from its
// description. With `autoClose` (no person
// at the screen: headless runs, the bot) an ad closes itself when its time has run.
#include "engine/core/Component.h"
#include "services/ads/AdRouter.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace services {
namespace ads {
class HouseExchange;
}

inline constexpr double kRewardedAdSeconds = 10;
inline constexpr double kInterstitialAdSeconds = 5;
inline constexpr int kAdCanvasOrder = 1000;  // above every scene's HUD

class AdView : public engine::Component, public ads::IAdDisplay {
 public:
  bool autoClose = false;
  ads::HouseExchange* exchange = nullptr;  // draws the house creatives' pictures

  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

  void Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events) override;
  void HideBanner() override {}

  bool showing() const { return showing_; }
  bool rewardEarned() const { return earned_; }
  double remaining() const;
  bool closeOffered() const;
  // The close control: a rewarded ad closed before its end earns nothing.
  void Close();
  // The one-second lead-in before an ad: the screen covered, nothing to tap through.
  void SetLeadIn(bool on);
  bool leadIn() const { return leadIn_; }

 private:
  void Build();
  void Refresh();
  void TakeBackKey(bool on);

  engine::GameObject* root_ = nullptr;
  engine::GameObject* closeButton_ = nullptr;
  engine::ui::Image* picture_ = nullptr;
  engine::ui::Text *title_ = nullptr, *countdown_ = nullptr, *rule_ = nullptr;
  std::function<void(ads::DisplayEvent)> events_;
  bool showing_ = false;
  bool leadIn_ = false;
  bool rewarded_ = false;
  bool earned_ = false;
  double elapsed_ = 0, duration_ = 0;
  float heldScale_ = 1;
};

}  // namespace services
