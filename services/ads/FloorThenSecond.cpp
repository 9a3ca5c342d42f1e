/*
 * Serves interstitial and rewarded requests from the first network's ladder when it holds an ad
 * and from the second network otherwise; banners and app-open ads go straight to the second. The
 * callback in a Pick leads back to the source that gave the ad, so only that source is told the
 * show ended.
 */
#include "services/ads/FloorThenSecond.h"

namespace services::ads {

void FloorThenSecond::Configure(const FloorSetConfig& config, double now) {
  second_.Start(config.second, now);
  fa_.Configure(config.interstitialTiers, config.delayLoad, config.delayReload);
  rw_.Configure(config.rewardedTiers, config.delayLoad, config.delayReload);
  fa_.Start(now);
  rw_.Start(now);
}

bool FloorThenSecond::Ready(AdFormat f) const {
  switch (f) {
    case AdFormat::Interstitial: return fa_.ready() || second_.ready(f);
    case AdFormat::Rewarded: return rw_.ready() || second_.ready(f);
    case AdFormat::Banner:
    case AdFormat::AppOpen: return second_.ready(f) != nullptr;
  }
  return false;
}

std::optional<Pick> FloorThenSecond::Take(AdFormat f) {
  if (f == AdFormat::Interstitial || f == AdFormat::Rewarded) {
    FloorLadder& l = ladder(f);
    // The callback refers to a ladder inside this object, which must still exist when it runs.
    if (std::optional<Ad> ad = l.Take()) return Pick{std::move(*ad), false, [&l] { l.ShowEnded(); }};
  }
  std::optional<Ad> ad = second_.Take(f);
  if (!ad) return std::nullopt;
  return Pick{std::move(*ad), false, [this, f] { second_.ShowEnded(f); }};
}

void FloorThenSecond::Update(double now) {
  second_.Update(now);
  fa_.Update(now);
  rw_.Update(now);
}

}  // namespace services::ads
