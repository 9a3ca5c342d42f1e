#pragma once
// The banner strip at the bottom centre of the screen, drawn by our own UI above every scene's
// HUD and below the full-screen ads: the creative's picture, its title, an "Ad" mark and a call
// to action. It is 320x50 (a phone's banner, in the density-independent points of a 640x360
// screen) scaled with the HUD, so 640x100 pixels at 1280x720 and 320x50 at 640x360; while it
// shows, the canvases drawn under it keep what it covers clear (Canvas::keepClear), so the HUD
// controls anchored above the bottom edge in its columns stand on top of it.
//
// A collapsible banner opens large (a 640x260 panel with the picture; the HUD's bottom controls
// in its columns ride above that while it lasts) and collapses to the strip after
// kBannerExpandedSeconds, at a tap on its collapse control, or when a dialog opens. The view is given its ad by
// the router (Present); Hide takes it off for good (the router then loads the next one), while
// a concealed banner (a full-screen ad is up) is only out of sight and comes back as it was.
// Its one impression is reported the first time the ad is in sight.
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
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

inline constexpr float kBannerWidth = 640, kBannerHeight = 100;           // reference pixels
inline constexpr float kBannerExpandedHeight = 260;
inline constexpr double kBannerExpandedSeconds = 6;                      // real time
inline constexpr int kBannerCanvasOrder = 900;                           // under the ad view's

class BannerView : public engine::Component {
 public:
  ads::HouseExchange* exchange = nullptr;  // draws the house creatives' pictures

  void OnCreate() override;
  void Update() override;
  void LateUpdate() override;

  void Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events);
  void Hide();
  // While a full-screen ad (or its lead-in) is up the banner is out of sight.
  void SetConcealed(bool on) { concealed_ = on; }
  void Collapse();

  bool shown() const { return shown_; }             // it has an ad (maybe concealed)
  bool visible() const { return shown_ && !concealed_; }
  bool expanded() const { return visible() && expanded_; }
  const std::string& unit() const { return unit_; }
  engine::GameObject* strip() const { return strip_; }
  // The screen rectangle it takes now: the strip, with the large panel over it while expanded.
  engine::ui::Rect covers() const;

 private:
  void Build();
  void Dress(const ads::Ad& ad);
  void Apply();

  engine::GameObject* canvas_ = nullptr;
  engine::GameObject* strip_ = nullptr;
  engine::GameObject* large_ = nullptr;  // the expanded part, over the strip
  engine::ui::Image *back_ = nullptr, *thumb_ = nullptr, *picture_ = nullptr, *cta_ = nullptr;
  engine::ui::Text *title_ = nullptr, *ctaText_ = nullptr;
  std::function<void(ads::DisplayEvent)> events_;
  std::string unit_;
  bool shown_ = false, concealed_ = false, expanded_ = false, seen_ = false;
  double expandedFor_ = 0;
};

}  // namespace services
