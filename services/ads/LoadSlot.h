#pragma once
// One format's ad of one network: at most one load under way, at most one ad kept. Completions
// that arrive after the slot is gone are ignored, so an owner may be destroyed with loads in
// flight.
#include "services/ads/AdTypes.h"

#include <memory>

namespace services::ads {

class LoadSlot {
 public:
  LoadSlot(IAdNetwork* network, AdFormat format) : network_(network), format_(format) {}
  LoadSlot(const LoadSlot&) = delete;  // completions hold the slot's address
  LoadSlot& operator=(const LoadSlot&) = delete;

  // Drops the kept ad (a loss notice, reason `kLossExpired`) and loads `unit`; `then` runs with
  // the outcome after the slot has stored the ad. False (nothing started) while a load is under
  // way or without a network.
  bool Load(const std::string& unit, double floor, std::function<void(const LoadOutcome&)> then);

  bool loading() const { return loading_; }
  const Ad* ad() const { return ad_ ? &*ad_ : nullptr; }
  AdFormat format() const { return format_; }
  // Hands the kept ad over for a show; the slot is empty afterwards.
  std::optional<Ad> Take();
  // Throws the kept ad away, telling its exchange why.
  void Drop(int lossCode);

 private:
  IAdNetwork* network_;
  AdFormat format_;
  bool loading_ = false;
  std::optional<Ad> ad_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The wait before retrying a load after the n-th failure in a row (n >= 1): 2^min(6, n) seconds,
// so 2, 4, 8, 16, 32, 64, then 64.
double RetryDelaySeconds(int failures);

}  // namespace services::ads
