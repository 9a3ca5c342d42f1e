#pragma once
// The ad facade the game talks to: forced ads at named placements (gated by the placement
// table, the mission chain and the cooldown), rewarded ads whose reward runs only when the ad
// was watched to the end, and the start-up's calls. Built on the router and the placement gate;
// each network is an OpenRTB exchange over HTTP where the mediation model names one
// ("rtbFirstUrl", "rtbSecondUrl"), else the in-process house exchange, so a machine with no remote
// configuration has ads of its own (rewarded on, every forced placement off by the built-in
// table). Lives in the persistent scene: ads outlast every scene. A reward is owed to the scene
// that asked for it: when that scene is gone by the time the reward is earned, it is dropped.
// Coming back to the window after a while away shows an app-open ad (the configuration's
// "isShowOA"); with "isCheckInternet" a watcher reads the device's routes every 5 s, says when
// the device is offline and holds the loads over HTTP until it is back.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"
#include "game/Links.h"
#include "services/AdsControl.h"
#include "services/ads/AdRouter.h"
#include "services/ads/BillboardAds.h"
#include "services/ads/FirstBanner.h"
#include "services/ads/FloorThenSecond.h"
#include "services/ads/HouseNetwork.h"
#include "services/ads/NativeLoader.h"
#include "services/ads/PlacementGate.h"
#include "services/ads/SideBySide.h"
#include "services/ads/TierTally.h"
#include "services/config/AdsModels.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>

namespace services {

class AdView;
class BannerView;
class NativeOverlay;
namespace ads {
class ImageDecoder;
class RtbNetwork;
}  // namespace ads

struct AdCounts {
  int interstitial = 0, rewarded = 0, appOpen = 0;  // impressions by the request's kind
  int banner = 0, native = 0;
  int rewards = 0;                                  // rewards handed to the game
  double revenue = 0;                               // USD: each impression's CPM / 1000
  int billboards = 0;                               // viewable impressions of the world's billboards
  std::map<std::string, int> forcedShown;           // interstitials shown, by placement
  std::map<std::string, double> revenueByNetwork;   // USD of the won bids, by who served them
};

// How long the window must have been left before coming back shows an app-open ad: a glance at
// another window is not a return.
inline constexpr double kAppOpenAwaySeconds = 3;
inline constexpr float kInternetCheckSeconds = 5;

class AdsManager : public engine::Component,
                   public game::IAds,
                   public game::IRewardedAds,
                   public IAdsControl,
                   public IAdsManager,
                   public ads::IAdDisplay,
                   public ads::IBillboardAds {
 public:
  static constexpr const char* kDefaultMediationKey = "data_adsconfig_default";
  static AdsManager* instance;
  AdsManager();
  ~AdsManager() override;
  int forcedRequests = 0;  // every request, shown or not (tests and logs)
  int rewardedRequests = 0;

  // Set by the scene from the game's data before the scene activates.
  std::string catalogText;         // the house exchange's catalog (house_ads.json)
  std::string defaultMediation;    // the built-in mediation text
  std::string defaultPlacements;   // the built-in placement table

  engine::Link<AdView> view{this, "view"};
  engine::Link<BannerView> banner{this, "banner"};
  engine::Link<NativeOverlay> nativeOverlay{this, "nativeOverlay"};
  engine::Link<game::IAnalytics> analytics{this, "analytics", engine::LinkNeed::Optional};
  // Needed only when the configuration names an exchange over HTTP.
  engine::Link<engine::net::HttpClient> http{this, "http", engine::LinkNeed::Optional};
  // The internet watcher's reading of the device; replaceable for tests.
  std::function<bool()> reachable;

  std::optional<config::DataAdsMediationConfig> mediation;
  std::optional<config::NativeConfigRemote> native;
  config::StructAdsConfig structAds;

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;

  // IAdsControl / IAdsManager
  void Init() override;
  void ReInitAllData(const std::string& mediationText) override;
  void CheckOnPause() override {}  // the house exchange never fails to start
  bool IsLoadOpenAdsDone() const override;
  void InitDataStructAds(const std::string& placementText) override;
  // Starts the internet watcher when the configuration's "isCheckInternet" is 1 (once).
  void CheckInternet();
  bool IsConnectedToInternet() const;
  bool online() const { return lastInternetStatus; }
  bool lastInternetStatus = true;

  // game::IAds / game::IRewardedAds
  // The scene-start banner, when the placement table's banner "IsShow" says so: at once (the
  // end of loading), or as soon as a banner is loaded (the start of the game).
  void ShowFirstBanner() override;
  void TryShowFirstBanner() override;
  void ShowOpenAds() override;
  void ShowForcedAds(const std::string& placement) override;
  void ShowRewaredAds(const std::string& placement, std::function<void()> onReward) override;

  // ads::IAdDisplay: what the router shows goes to the view, counted on the way.
  void Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events) override;
  // Takes the banner off (also what the router asks of its display) and drops a waiting
  // scene-start banner.
  void HideBanner() override;

  // ads::IBillboardAds (AdsBillboards.cpp): the billboards have a house exchange of their own,
  // so their loads never shift the draws of the full-screen ads.
  void LoadBillboard(const std::string& unit, int width, int height,
                     std::function<void(ads::BillboardLoad)> done) override;
  void CountBillboardImpression(const std::string& placement, const ads::Ad& ad) override;
  bool WorldCovered() const override;

  int networkSet() const { return router_.networkSet(); }
  const AdCounts& counts() const { return counts_; }
  // The floors the first network was asked at (per unit: floor, tries, fills).
  const ads::TierCounts& tiers() const { return tiers_; }
  // The summary's members beyond the counts: forced ads by placement, floors walked, networks.
  void AddToSummary(nlohmann::json& ads) const;
  ads::AdRouter& router() { return router_; }
  ads::PlacementGate& gate() { return gate_; }
  bool covering() const { return gate_.covering(); }  // the one-second lead-in

 private:
  // The networks of one configuration and the stocks that load from them.
  struct Networks;
  void Configure();
  void MakeHouse();
  void Rewire();
  void ConfigureBanners(int set, double now);
  void ReadTableOnce();
  void CountImpression(const ads::Ad& ad, const std::string& placement, const char* format);
  int MissionIndex() const;
  engine::Routine WatchInternet();

  std::unique_ptr<ads::HouseExchange> exchange_;
  std::unique_ptr<ads::HouseNetwork> house_;
  std::unique_ptr<ads::ImageDecoder> decoder_;  // before the networks: they hand it work
  std::unique_ptr<Networks> net_;
  std::vector<std::unique_ptr<Networks>> retired_;  // replaced while one of their ads showed
  ads::TierCounts tiers_;
  std::unique_ptr<ads::FirstBanner> firstBanner_;  // the first network's banner view
  std::unique_ptr<ads::NativeLoader> nativeLoader_;
  bool firstBannerWanted_ = false;  // ShowFirstBanner waits for a loaded banner
  ads::AdRouter router_{this};
  ads::PlacementGate gate_{&router_};
  bool initialised_ = false;
  bool tableRead_ = false;
  // The request whose lead-in is running or whose ad is up: what an impression is counted as.
  std::string placement_;
  bool requestRewarded_ = false;
  AdCounts counts_;
  std::unique_ptr<ads::HouseExchange> billboardExchange_;
  std::unique_ptr<ads::HouseNetwork> billboardHouse_;
  bool away_ = false, awayWhileShowing_ = false;
  double awaySince_ = 0;
  bool watching_ = false;
};

}  // namespace services
