#pragma once
// The router: which loaders serve which request in each network set, one full-screen show at a
// time, and the hand-back to the game (the reward in the first Update after it was earned, at
// most once per request; an interstitial's completion exactly once, shown or not).
//
//   set 0: everything from the side-by-side stock
//   set 1: interstitial and rewarded from the floor ladders, else the second network;
//          banner and app-open from the second network
//   set 2: no interstitial or rewarded; banner and app-open as set 1 (served only when the
//          second network was started earlier in the run)
//   other: no ads
#include "services/ads/AdStock.h"

#include <string>
#include <vector>

namespace services::ads {

enum class DisplayEvent { Impression, Reward, Closed, Failed };

// Puts an ad on screen and tells what happened to it; events may come during Present.
class IAdDisplay {
 public:
  virtual ~IAdDisplay() = default;
  virtual void Present(const Ad& ad, std::function<void(DisplayEvent)> events) = 0;
  virtual void HideBanner() = 0;
};

enum class Route { None, SideBySide, FloorThenSecond };
Route RouteFor(int networkSet, AdFormat f);

class AdRouter {
 public:
  explicit AdRouter(IAdDisplay* display) : display_(display) {}

  // -1 (the default) is "no configuration": nothing is served. Stocks may be null when the set
  // does not use them.
  void Configure(int networkSet, IAdStock* sideBySide, IAdStock* floorThenSecond);
  int networkSet() const { return set_; }
  // "banner_type" non-zero: the banners of sets 0 to 2 come from the first network's banner
  // view instead of the set's stock (null: back to the set's stock).
  void SetFirstBanner(IAdStock* view) { firstBanner_ = view; }

  bool InterstitialReady() const { return Ready(AdFormat::Interstitial); }
  bool RewardedReady() const { return Ready(AdFormat::Rewarded); }
  bool AppOpenReady() const { return Ready(AdFormat::AppOpen); }
  bool BannerReady() const { return Ready(AdFormat::Banner); }

  // Shows an interstitial; `done(shown)` runs once: at once with false when nothing could be
  // shown, else when the ad closed (true) or failed to show (false).
  bool ShowInterstitial(std::function<void(bool shown)> done);
  // Shows a rewarded ad (or, in set 0, an interstitial paying at least as much). False when
  // nothing was shown: `onReward` is then dropped and never runs.
  bool ShowRewarded(std::function<void()> onReward);
  bool ShowAppOpen();
  bool ShowBanner();
  void HideBanner();

  // Per frame: the stocks' timers (unless `loading` is off: offline, no load starts), then the
  // reward hand-back.
  void Update(double now, bool loading = true);

  bool showing() const { return showing_; }
  bool bannerShowing() const { return bannerShowing_; }

 private:
  IAdStock* StockFor(AdFormat f) const;
  bool Ready(AdFormat f) const;
  bool Present(AdFormat f, std::function<void(bool)> done);
  void EarnReward();

  IAdDisplay* display_;
  int set_ = -1;
  IAdStock* sideBySide_ = nullptr;
  IAdStock* floorThenSecond_ = nullptr;
  IAdStock* firstBanner_ = nullptr;
  bool showing_ = false;
  bool bannerShowing_ = false;
  std::function<void()> onReward_;            // the request being shown
  std::vector<std::function<void()>> due_;    // earned, handed back at the next Update
  std::uint64_t show_ = 0;  // which show the events belong to
};

}  // namespace services::ads
