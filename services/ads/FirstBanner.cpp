/*
 * Keeps one banner loaded by chaining requests: Start makes the first, the `ended` callback of a
 * Pick the next after a show, and Update the next after a failed load. They all go through Load,
 * which does nothing while an ad is held or a retry is waiting.
 */
#include "services/ads/FirstBanner.h"

#include "engine/core/Log.h"

namespace services::ads {

void FirstBanner::Start(const std::string& unit, bool collapsible, double now) {
  now_ = now;
  unit_ = unit;
  if (started_) return;
  if (unit_.empty()) {
    engine::log::Info("ads: the first network has no banner unit; its banner view stays empty");
    return;
  }
  started_ = true;
  collapsibleNext_ = collapsible;
  Load();
}

void FirstBanner::Load() {
  if (!started_ || unit_.empty() || slot_.ad() || retryAt_ >= 0) return;
  const bool collapsible = collapsibleNext_;
  // Only the first request of the view is collapsible; whatever follows asks for a plain banner.
  collapsibleNext_ = false;
  slot_.Load(unit_, 0, [this, collapsible](const LoadOutcome& o) {
    if (o.ad) {
      failures_ = 0;
      loadedCollapsible_ = collapsible;
      return;
    }
    ++failures_;
    // With waits of 2, 4, 8 s, a third failure in a row at now_ = 100 is retried at 108.
    const double wait = RetryDelaySeconds(failures_);
    retryAt_ = now_ + wait;
    engine::log::Write(LoadFailureLevel(o.reason), "ads: the first network's banner failed to load: {}; again in {} s",
                       fmt::make_format_args(o.reason, wait));
  });
}

std::optional<Pick> FirstBanner::Take(AdFormat f) {
  if (f != AdFormat::Banner) return std::nullopt;
  std::optional<Ad> ad = slot_.Take();
  if (!ad) return std::nullopt;
  ad->collapsible = loadedCollapsible_;
  loadedCollapsible_ = false;
  return Pick{std::move(*ad), false, [this] { Load(); }};
}

void FirstBanner::Update(double now) {
  now_ = now;
  if (retryAt_ >= 0 && now >= retryAt_) {
    // Cleared first, since Load returns at once while a retry is pending.
    retryAt_ = -1;
    Load();
  }
}

}  // namespace services::ads
