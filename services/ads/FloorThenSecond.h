#pragma once
// Network set 1's stock: the first network's price-floor ladders for interstitial and rewarded
// ads, the second network behind them, and the second network alone for banners and app-open
// ads (also what set 2 serves, when the second network was started earlier in the run).
#include "services/ads/AdStock.h"
#include "services/ads/FloorLadder.h"
#include "services/ads/SecondNetwork.h"

namespace services::ads {

struct FloorSetConfig {
  SecondNetworkUnits second;
  FloorTiers interstitialTiers, rewardedTiers;
  double delayLoad = 0, delayReload = 0;
};

class FloorThenSecond : public IAdStock {
 public:
  FloorThenSecond(IAdNetwork* first, IAdNetwork* second)
      : fa_(first, AdFormat::Interstitial), rw_(first, AdFormat::Rewarded), second_(second) {}

  // Starts (or re-configures) both networks.
  void Configure(const FloorSetConfig& config, double now);

  bool Ready(AdFormat f) const override;
  std::optional<Pick> Take(AdFormat f) override;
  void Update(double now) override;

  FloorLadder& ladder(AdFormat f) { return f == AdFormat::Rewarded ? rw_ : fa_; }
  SecondNetwork& second() { return second_; }

 private:
  FloorLadder fa_, rw_;
  SecondNetwork second_;
};

}  // namespace services::ads
