#pragma once
// Counts the units a network was asked for, each with its floor, how often it was tried and how
// often it filled: the floors a ladder walked, as a run's summary shows them. It passes every
// load on unchanged; the counts outlive it (the owner keeps them across configurations).
#include "services/ads/AdTypes.h"

#include <map>

namespace services::ads {

struct TierCount {
  double floor = 0;  // CPM of the last request of this unit
  int tried = 0, filled = 0;
};
using TierCounts = std::map<std::string, TierCount>;  // by unit id

class TierTally : public IAdNetwork {
 public:
  TierTally(IAdNetwork* inner, TierCounts* counts) : inner_(inner), counts_(counts) {}

  void Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) override {
    TierCount& c = (*counts_)[request.unit];
    c.floor = request.floor;
    ++c.tried;
    TierCounts* counts = counts_;
    inner_->Load(request, [counts, unit = request.unit, done = std::move(done)](LoadOutcome o) {
      if (o.ad) ++(*counts)[unit].filled;
      done(std::move(o));
    });
  }

 private:
  IAdNetwork* inner_;
  TierCounts* counts_;
};

}  // namespace services::ads
