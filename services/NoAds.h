#pragma once
// The ad layer while no ad network is linked in: forced ads are skipped, and a rewarded ad is
// never available, so its reward is never granted. The player is told once per request, and
// the game offers what it offers without ads (the dollar revive, for one).
#include "engine/core/Component.h"
#include "game/Links.h"

namespace services {

class NoAds : public engine::Component, public game::IAds, public game::IRewardedAds {
 public:
  int forcedRequests = 0;    // for tests and the summary
  int rewardedRequests = 0;

  void ShowFirstBanner() override {}
  void ShowOpenAds() override;
  void TryShowFirstBanner() override {}
  void ShowForcedAds(const std::string& placement) override;
  void ShowRewaredAds(const std::string& placement, std::function<void()> onReward) override;
};

}  // namespace services
