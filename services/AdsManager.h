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
#include "services/ads/BillboardAds.h"
#include "services/ads/FloorThenSecond.h"
#include "services/ads/HouseNetwork.h"
#include "services/ads/PlacementGate.h"
#include "services/ads/SideBySide.h"
#include "services/config/AdsModels.h"

#include <memory>
#include <optional>

namespace services {

class AdView;

struct AdCounts {
  int interstitial = 0, rewarded = 0, appOpen = 0;  // impressions by the request's kind
  int rewards = 0;                                  // rewards handed to the game
  double revenue = 0;                               // USD: each impression's CPM / 1000
  int billboards = 0;                               // viewable impressions of the world's billboards
};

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
  int forcedRequests = 0;  // every request, shown or not (tests and logs)
  int rewardedRequests = 0;

  // Set by the scene from the game's data before the scene activates.
  std::string catalogText;         // the house exchange's catalog (house_ads.json)
  std::string defaultMediation;    // the built-in mediation text
  std::string defaultPlacements;   // the built-in placement table

  engine::Link<AdView> view{this, "view"};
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
  void ShowFirstBanner() override {}  // banners: not yet
  void TryShowFirstBanner() override {}
  void ShowOpenAds() override;
  void ShowForcedAds(const std::string& placement) override;
  void ShowRewaredAds(const std::string& placement, std::function<void()> onReward) override;

  // ads::IAdDisplay: what the router shows goes to the view, counted on the way.
  void Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events) override;
  void HideBanner() override {}

  // ads::IBillboardAds (AdsBillboards.cpp): the billboards have a house exchange of their own,
  // so their loads never shift the draws of the full-screen ads.
  void LoadBillboard(const std::string& unit, int width, int height,
                     std::function<void(ads::BillboardLoad)> done) override;
  void CountBillboardImpression(const std::string& placement, const ads::Ad& ad) override;
  bool WorldCovered() const override;

  int networkSet() const { return router_.networkSet(); }
  const AdCounts& counts() const { return counts_; }
  ads::AdRouter& router() { return router_; }
  ads::PlacementGate& gate() { return gate_; }
  bool covering() const { return gate_.covering(); }  // the one-second lead-in

 private:
  void Configure();
  void MakeNetworks();
  int MissionIndex() const;

  std::unique_ptr<ads::HouseExchange> exchange_;
  std::unique_ptr<ads::HouseNetwork> house_;
  std::unique_ptr<ads::SideBySide> sideBySide_;
  std::unique_ptr<ads::FloorThenSecond> floors_;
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
};

}  // namespace services
