#pragma once
// What a billboard in the world asks of the ad layer: one creative at a time, drawn at the size
// of its surface, and the count of each impression it has seen through. The billboard decides
// when an impression is due (it alone knows what the camera sees); the ad layer counts it,
// reports it and its revenue. The ad layer (AdsManager) implements it and outlives the scenes
// the billboards stand in.
#include "services/ads/AdTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services::ads {

// The name the impression is reported under as its format.
inline constexpr const char* kBillboardFormat = "billboard";

struct BillboardCreative {
  Ad ad;                           // the bid: price, unit, notices
  std::string title;               // drawn over the picture by the billboard
  int width = 0, height = 0;       // of `rgba`; 0 when the ad brought no picture we can draw
  std::vector<std::uint8_t> rgba;  // rows top to bottom
};

struct BillboardLoad {
  std::optional<BillboardCreative> creative;
  std::string reason;  // set when there is no creative: "no bid", ...
};

class IBillboardAds {
 public:
  virtual ~IBillboardAds() = default;
  // Asks for one creative for unit `unit`, its picture `width` x `height`. `done` runs on a
  // later frame, exactly once, while the ad layer lives; the caller guards against outliving it.
  virtual void LoadBillboard(const std::string& unit, int width, int height,
                             std::function<void(BillboardLoad)> done) = 0;
  // One viewable impression of `ad` at the billboard `placement`.
  virtual void CountBillboardImpression(const std::string& placement, const Ad& ad) = 0;
  // True while a full-screen ad, or its lead-in, covers the world.
  virtual bool WorldCovered() const = 0;
};

}  // namespace services::ads
