#pragma once
// What the router asks of a network set's loaders: is an ad of this kind ready, and hand it over
// for a show. A stock reloads by itself; it is told when the show it handed out has ended.
#include "services/ads/AdTypes.h"

namespace services::ads {

struct Pick {
  Ad ad;
  // An interstitial handed out for a rewarded request: its close earns the reward.
  bool interstitialForReward = false;
  // Runs once when the show ended (closed or failed to show), so the source can reload.
  std::function<void()> ended;
};

class IAdStock {
 public:
  virtual ~IAdStock() = default;
  // For AdFormat::Rewarded: whether a rewarded request can be served now (by whatever the set
  // allows in its place).
  virtual bool Ready(AdFormat f) const = 0;
  virtual std::optional<Pick> Take(AdFormat f) = 0;
  virtual void Update(double now) = 0;
};

}  // namespace services::ads
