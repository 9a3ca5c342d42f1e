#pragma once
// The second network's loaders: one interstitial, one rewarded, one app-open and one banner ad
// of the configured units kept loaded; each reloaded after its show; a failed load retried after
// 2, 4, 8, 16, 32, 64, 64... seconds (counted per format since its last success).
#include "services/ads/LoadSlot.h"

#include <array>

namespace services::ads {

struct SecondNetworkUnits {
  std::string interstitial, rewarded, banner, appOpen;
};

class SecondNetwork {
 public:
  explicit SecondNetwork(IAdNetwork* network);

  // Stores the units and, the first time, starts loading every format that has a unit. Units
  // given later take effect at each format's next load.
  void Start(const SecondNetworkUnits& units, double now);
  bool started() const { return started_; }
  void Update(double now);

  const Ad* ready(AdFormat f) const { return slot(f).ad(); }
  // The price of the ready ad of `f`, or -1 when there is none.
  double Price(AdFormat f) const { return ready(f) ? ready(f)->cpm : -1; }
  std::optional<Ad> Take(AdFormat f) { return slot(f).Take(); }
  // The show of `f` ended: load the next one now.
  void ShowEnded(AdFormat f);
  // Asks for a fresh ad of `f` (a loaded one is dropped) unless one is loading.
  void Reload(AdFormat f);

  // Runs after every successful load, with the new ad (the side-by-side manager prices the
  // first network's tier from it).
  std::function<void(AdFormat, const Ad&)> onLoaded;

  int failures(AdFormat f) const { return state(f).failures; }
  bool retryPending(AdFormat f) const { return state(f).retryAt >= 0; }

 private:
  struct FormatState {
    int failures = 0;
    double retryAt = -1;
  };
  LoadSlot& slot(AdFormat f) { return *slots_[static_cast<int>(f)]; }
  const LoadSlot& slot(AdFormat f) const { return *slots_[static_cast<int>(f)]; }
  FormatState& state(AdFormat f) { return states_[static_cast<int>(f)]; }
  const FormatState& state(AdFormat f) const { return states_[static_cast<int>(f)]; }
  const std::string& unit(AdFormat f) const;
  void LoadNow(AdFormat f);

  std::array<std::unique_ptr<LoadSlot>, 4> slots_;
  std::array<FormatState, 4> states_;
  SecondNetworkUnits units_;
  bool started_ = false;
  double now_ = 0;
};

}  // namespace services::ads
