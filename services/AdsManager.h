#pragma once
// The ad facade the game talks to: forced ads at named placements (gated by the placement
// table, the mission chain and the cooldown), rewarded ads whose reward runs only when the ad
// was watched to the end, and the start-up's calls. Built on the router and the placement gate;
// the networks are the in-process house exchange, so a machine with no remote configuration has
// ads of its own (rewarded on, every forced placement off by the built-in table). Lives in the
// persistent scene: ads outlast every scene.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "game/Links.h"
#include "services/AdsControl.h"
#include "services/ads/AdRouter.h"
#include "services/ads/FirstBanner.h"
#include "services/ads/FloorThenSecond.h"
#include "services/ads/HouseNetwork.h"
#include "services/ads/NativeLoader.h"
#include "services/ads/PlacementGate.h"
#include "services/ads/SideBySide.h"
#include "services/config/AdsModels.h"

#include <memory>
#include <optional>

namespace services {

class AdView;
class BannerView;
class NativeOverlay;

struct AdCounts {
  int interstitial = 0, rewarded = 0, appOpen = 0;  // impressions by the request's kind
  int banner = 0, native = 0;
  int rewards = 0;                                  // rewards handed to the game
  double revenue = 0;                               // USD: each impression's CPM / 1000
};

class AdsManager : public engine::Component,
                   public game::IAds,
                   public game::IRewardedAds,
                   public IAdsControl,
                   public IAdsManager,
                   public ads::IAdDisplay {
 public:
  static constexpr const char* kDefaultMediationKey = "data_adsconfig_default";
  static AdsManager* instance;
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

  std::optional<config::DataAdsMediationConfig> mediation;
  std::optional<config::NativeConfigRemote> native;
  config::StructAdsConfig structAds;

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // IAdsControl / IAdsManager
  void Init() override;
  void ReInitAllData(const std::string& mediationText) override;
  void CheckOnPause() override {}  // the house exchange never fails to start
  bool IsLoadOpenAdsDone() const override;
  void InitDataStructAds(const std::string& placementText) override;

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

  int networkSet() const { return router_.networkSet(); }
  const AdCounts& counts() const { return counts_; }
  ads::AdRouter& router() { return router_; }
  ads::PlacementGate& gate() { return gate_; }
  bool covering() const { return gate_.covering(); }  // the one-second lead-in

 private:
  void Configure();
  void MakeNetworks();
  void ConfigureBanners(int set, double now);
  void ReadTableOnce();
  void CountImpression(const ads::Ad& ad, const std::string& placement, const char* format);
  int MissionIndex() const;

  std::unique_ptr<ads::HouseExchange> exchange_;
  std::unique_ptr<ads::HouseNetwork> house_;
  std::unique_ptr<ads::SideBySide> sideBySide_;
  std::unique_ptr<ads::FloorThenSecond> floors_;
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
};

}  // namespace services
