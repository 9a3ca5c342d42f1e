#pragma once
// The ad layer while no ad network is linked in: forced ads are skipped, and a rewarded ad is
// never available, so its reward is never granted. The player is told once per request, and
// the game offers what it offers without ads (the dollar revive, for one).
// At start-up it still reads the configuration's three ad texts by the ad layer's rules, so
// the models (and the stored mediation text) are what a network would be given.
#include "engine/core/Component.h"
#include "game/Links.h"
#include "services/AdsControl.h"
#include "services/config/AdsModels.h"

#include <optional>

namespace services {

class NoAds : public engine::Component,
              public game::IAds,
              public game::IRewardedAds,
              public IAdsControl,
              public IAdsManager {
 public:
  static constexpr const char* kDefaultMediationKey = "data_adsconfig_default";
  int forcedRequests = 0;    // for tests and the summary
  int rewardedRequests = 0;
  std::string defaultMediation;  // the built-in mediation text (none yet: no ads without a fetch)
  std::optional<config::DataAdsMediationConfig> mediation;
  std::optional<config::NativeConfigRemote> native;
  config::StructAdsConfig structAds;

  void Init() override;
  void ReInitAllData(const std::string& mediationText) override;
  void CheckOnPause() override {}
  bool IsLoadOpenAdsDone() const override { return true; }  // no network loads one
  void InitDataStructAds(const std::string& placementText) override;

  void ShowFirstBanner() override {}
  void ShowOpenAds() override;
  void TryShowFirstBanner() override {}
  void ShowForcedAds(const std::string& placement) override;
  void ShowRewaredAds(const std::string& placement, std::function<void()> onReward) override;
};

}  // namespace services
