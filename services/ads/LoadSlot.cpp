/*
 * Carries one ad from load to use: Load discards the old ad and stores the answer, Take gives it
 * up and Drop reports its loss.
 */
#include "services/ads/LoadSlot.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace services::ads {

bool LoadSlot::Load(const std::string& unit, double floor, std::function<void(const LoadOutcome&)> then) {
  if (loading_) return false;
  if (!network_) {
    engine::log::Error("ads: no network to load a {} ad from", FormatName(format_));
    return false;
  }
  if (ad_) Drop(kLossExpired);
  // Set before the call, so a completion run inside it still leaves the flag false.
  loading_ = true;
  std::weak_ptr<int> alive = alive_;
  network_->Load({format_, unit, floor}, [this, alive, then = std::move(then)](LoadOutcome outcome) {
    if (alive.expired()) return;
    loading_ = false;
    if (outcome.ad) ad_ = outcome.ad;
    if (then) then(outcome);
  });
  return true;
}

std::optional<Ad> LoadSlot::Take() {
  std::optional<Ad> out = std::move(ad_);
  ad_.reset();
  return out;
}

void LoadSlot::Drop(int lossCode) {
  if (!ad_) return;
  const Ad gone = std::move(*ad_);
  ad_.reset();
  gone.Notify(Notice::Loss, lossCode);
}

double RetryDelaySeconds(int failures) {
  // Counts are clamped: 0 waits 2 s, 9 waits 64 s.
  const int n = std::clamp(failures, 1, 6);
  return static_cast<double>(1 << n);
}

}  // namespace services::ads
