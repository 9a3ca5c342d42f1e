#pragma once
// The remote configuration's ad models as the ad layer's loaders take them: which network set,
// the units, tiers, delays and margins of sets 0 and 1, and the placement table. Tier floors are
// CPM in both (the models' "revenue x 1000"); the models' single-precision values are rounded to
// six decimals so a floor of 2.1 is sent as 2.1.
#include "services/ads/FloorThenSecond.h"
#include "services/ads/PlacementGate.h"
#include "services/ads/SideBySide.h"
#include "services/config/AdsModels.h"

#include <optional>

namespace services {

// -1 without a model: no ads at all.
int NetworkSet(const std::optional<config::DataAdsMediationConfig>& model);
ads::FloorSetConfig FloorSetFrom(const config::DataAdsMediationConfig& m);
ads::SideBySideConfig SideBySideFrom(const config::DataAdsMediationConfig& m);
ads::PlacementTable PlacementsFrom(const config::StructAdsConfig& c);

// Where the first and the second network bid: an OpenRTB auction address, or empty for the house
// exchange in process. An address that is not http(s) is refused (`error` says which) and that
// network is the house exchange.
struct RtbChoice {
  std::string firstUrl, secondUrl;
  int tmaxMs = 800;
  std::string error;
  bool operator==(const RtbChoice& o) const {
    return firstUrl == o.firstUrl && secondUrl == o.secondUrl && tmaxMs == o.tmaxMs;
  }
  bool any() const { return !firstUrl.empty() || !secondUrl.empty(); }
};
inline constexpr int kMinTmaxMs = 100, kMaxTmaxMs = 5000;
RtbChoice RtbFrom(const config::DataAdsMediationConfig& m);

}  // namespace services
