/*
 * Keeps an ad loaded for each format that has a unit. The first Start, a show's end, a reload and
 * a due retry all go through LoadNow, which does nothing while an ad is held or a retry is
 * pending. A failure sets the next attempt's time, measured from the time last given to Start or
 * Update.
 */
#include "services/ads/SecondNetwork.h"

#include "engine/core/Log.h"

namespace services::ads {

namespace {
constexpr AdFormat kAll[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen};
}

SecondNetwork::SecondNetwork(IAdNetwork* network) {
  for (AdFormat f : kAll) slots_[static_cast<int>(f)] = std::make_unique<LoadSlot>(network, f);
}

const std::string& SecondNetwork::unit(AdFormat f) const {
  switch (f) {
    case AdFormat::Banner: return units_.banner;
    case AdFormat::Interstitial: return units_.interstitial;
    case AdFormat::Rewarded: return units_.rewarded;
    case AdFormat::AppOpen: return units_.appOpen;
  }
  return units_.interstitial;
}

void SecondNetwork::Start(const SecondNetworkUnits& units, double now) {
  units_ = units;
  now_ = now;
  if (started_) return;
  started_ = true;
  for (AdFormat f : kAll) {
    if (unit(f).empty()) engine::log::Info("ads: the second network has no {} unit; none is loaded", FormatName(f));
    else LoadNow(f);
  }
}

void SecondNetwork::Update(double now) {
  now_ = now;
  for (AdFormat f : kAll) {
    FormatState& s = state(f);
    if (s.retryAt >= 0 && now >= s.retryAt) {
      // Cleared first, because LoadNow refuses to run while a retry time is set.
      s.retryAt = -1;
      LoadNow(f);
    }
  }
}

void SecondNetwork::ShowEnded(AdFormat f) { LoadNow(f); }

void SecondNetwork::Reload(AdFormat f) {
  if (slot(f).loading()) return;
  // Dropped first, since LoadNow skips a slot that holds an ad; a pending retry still holds the
  // new load back.
  slot(f).Drop(kLossExpired);
  LoadNow(f);
}

void SecondNetwork::LoadNow(AdFormat f) {
  if (!started_ || unit(f).empty() || slot(f).ad() || state(f).retryAt >= 0) return;
  slot(f).Load(unit(f), 0, [this, f](const LoadOutcome& o) {
    FormatState& s = state(f);
    if (o.ad) {
      s.failures = 0;
      if (f == AdFormat::Rewarded) engine::log::Info("Rewarded ad loaded");
      if (onLoaded) onLoaded(f, *o.ad);
      return;
    }
    ++s.failures;
    // The count is raised before the delay is taken: a third failure in a row at 100 s waits 8 s,
    // until 108 s.
    s.retryAt = now_ + RetryDelaySeconds(s.failures);
    const engine::log::Level level = LoadFailureLevel(o.reason);
    const char* name = FormatName(f);
    if (f == AdFormat::Interstitial) engine::log::Write(level, "Interstitial failed to load with error code: {}", fmt::make_format_args(o.reason));
    else if (f == AdFormat::Rewarded) engine::log::Write(level, "Rewarded ad failed to load with error code: {}", fmt::make_format_args(o.reason));
    else engine::log::Write(level, "ads: {} ad failed to load: {}", fmt::make_format_args(name, o.reason));
  });
}

}  // namespace services::ads
