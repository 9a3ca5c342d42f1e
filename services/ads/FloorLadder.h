#pragma once
// The price-floor ladder of one format on one network: the priced units from the highest floor
// down, then the two fallbacks (high, medium); `delayLoad` between two failed units,
// `delayReload` after the last one failed, then from the top again, for as long as it runs.
// A loaded ad is kept until it is shown; after the show the walk starts from the top.
//
// Driven by the clock passed to Update (seconds, any origin); a completion arriving between two
// Updates acts at the time of the last one. Units without an id (or with the -1 floor that
// switches a tier off) are passed over without a request.
#include "services/ads/LoadSlot.h"

namespace services::ads {

class FloorLadder {
 public:
  FloorLadder(IAdNetwork* network, AdFormat format) : slot_(network, format) {}

  // Takes the tiers (sorted here, highest first) and the two pauses. A walk under way goes on
  // with the new units from the top; a kept ad stays.
  void Configure(FloorTiers tiers, double delayLoad, double delayReload);
  // The network has started: the first step of the walk.
  void Start(double now);
  void Update(double now);

  const Ad* ready() const { return slot_.ad(); }
  std::optional<Ad> Take() { return slot_.Take(); }
  // The show of the ad taken has ended: walk again from the top.
  void ShowEnded();

  // For tests and logs: the walk's position (0 = the highest unit) and what is under way.
  int index() const { return index_; }
  bool loading() const { return slot_.loading(); }
  bool waiting() const { return wakeAt_ >= 0; }
  std::size_t unitCount() const { return units_.size(); }

 private:
  struct Unit {
    std::string id;
    double floor = 0;
  };
  void Step();
  void OnLoaded(const LoadOutcome& outcome);

  LoadSlot slot_;
  std::vector<Unit> units_;  // in walk order; empty ids kept so positions match the config
  double delayLoad_ = 0, delayReload_ = 0;
  bool started_ = false;
  int index_ = 0;
  double now_ = 0;
  double wakeAt_ = -1;  // < 0: no timer
};

}  // namespace services::ads
