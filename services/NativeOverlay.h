#pragma once
// The native overlay on the game's HUD: a card at the left edge, between the energy read-out and
// the stick, with the ad's picture, its title, a call to action and an "Ad" mark. It shows
// while the gameplay HUD is up, an ad is loaded (NativeLoader, owned by the ad facade) and
// nothing covers the game: it stands aside while any modal panel is open (the bag, upgrades, the
// sale, the auction, busted...) and under a full-screen ad, and comes back with the same ad
// after. An ad loaded `TimeDestroy` seconds of game time ago is replaced by a fresh load while
// it is in sight (below kMinNativeSeconds the configuration is read as that, with a warning, so
// a 0 does not reload every frame). Each ad's impression is reported once, the first time it is
// in sight.
#include "engine/core/Component.h"
#include "services/ads/NativeLoader.h"

#include <functional>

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

inline constexpr int kNativeCanvasOrder = 890;  // under the banner
inline constexpr double kMinNativeSeconds = 10;

class NativeOverlay : public engine::Component {
 public:
  ads::HouseExchange* exchange = nullptr;  // draws the house creatives' pictures
  ads::NativeLoader* loader = nullptr;     // the facade's; null: no overlay
  std::function<void(const ads::Ad&)> onImpression;

  void OnCreate() override;
  void LateUpdate() override;

  // The configuration's values, checked (a TimeDestroy below the minimum is raised).
  static ads::NativeSettings Checked(ads::NativeSettings s);
  // While a full-screen ad (or its lead-in) is up the overlay is out of sight.
  void SetConcealed(bool on) { concealed_ = on; }

  bool visible() const { return visible_; }
  const std::string& title() const;
  int impressions() const { return impressions_; }
  engine::GameObject* card() const { return card_; }

 private:
  void Build();
  void Dress(const ads::Ad& ad);
  bool Covered() const;

  engine::GameObject* card_ = nullptr;
  engine::ui::Image* picture_ = nullptr;
  engine::ui::Text* title_ = nullptr;
  engine::ui::Text* body_ = nullptr;
  const ads::Ad* dressed_ = nullptr;  // the loaded ad the card shows
  double dressedAt_ = -1;             // its load time, which tells a reload of the same address
  bool seen_ = false;
  bool visible_ = false;
  bool concealed_ = false;
  int impressions_ = 0;
};

}  // namespace services
