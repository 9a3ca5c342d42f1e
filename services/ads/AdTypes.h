#pragma once
// The vocabulary every piece of the ad layer shares: formats, priced units, loaded ads and the
// notices a loaded ad owes its exchange. Prices are always per thousand impressions (CPM, the
// unit of OpenRTB's `price` and `bidfloor`), so that two networks' offers compare as they are.
#include "engine/core/Log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services::ads {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
const char* FormatName(AdFormat f);

// One ad unit of a tier list: its id and its price floor (CPM).
struct TierId {
  std::string id;
  double value = 0;
  // An entry with no id, or the -1 that marks a switched-off tier, is never requested.
  bool usable() const { return !id.empty() && value != -1; }
};

// A price-floor ladder's units: the priced list, then two fixed fallbacks.
struct FloorTiers {
  std::vector<TierId> list;
  std::string idHi, idMe;
  bool empty() const { return list.empty() && idHi.empty() && idMe.empty(); }
};

// A decoded picture: RGBA rows, top to bottom.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

// What the picture of an ad is made of: an image address (or a house creative's id) and,
// for native answers, a title. An ad from an exchange over HTTP carries its picture decoded.
struct Creative {
  std::string imageUrl;
  std::string title;
  int w = 0, h = 0;
  std::shared_ptr<const Picture> picture{};
};

// The three notices of one bid, with the exchange's macros still in them.
struct BidNotices {
  std::string win, billing, loss;
};

enum class Notice { Win, Billing, Loss };

// OpenRTB's loss reasons the client reports (`${AUCTION_LOSS}`).
inline constexpr int kLossOutbid = 102;     // lost to a higher bid (another network's ad)
inline constexpr int kLossExpired = 2;      // the ad was dropped before it was shown (opportunity expired)
inline constexpr int kLossCreativeFiltered = 200;  // its picture could not be fetched or decoded

// A loaded ad, ready to be shown once.
struct Ad {
  AdFormat format = AdFormat::Interstitial;
  std::string unit;      // the unit id (OpenRTB tagid) it was loaded for
  std::string network;   // who served it ("house", the first or second network's name)
  double cpm = 0;        // what it pays per thousand impressions
  Creative creative;
  BidNotices notices;
  bool collapsible = false;  // a banner that opens large, then collapses to its strip
  // Fires a notice (the network adapter substitutes the macros and sends it); may be empty.
  // `lossCode` is the OpenRTB loss reason of a Loss notice, -1 otherwise.
  std::function<void(Notice, const Ad&, int lossCode)> notify;
  void Notify(Notice n, int lossCode = -1) const {
    if (notify) notify(n, *this, lossCode);
  }
};

// The end of one load: an ad, or the reason there is none.
struct LoadOutcome {
  std::optional<Ad> ad;
  std::string reason;  // set when !ad: "no bid", "timeout", "malformed response: ..."
};

struct LoadRequest {
  AdFormat format = AdFormat::Interstitial;
  std::string unit;
  double floor = 0;  // CPM; 0: no floor
  bool native = false;  // a native overlay: the answer must carry a title and an image
};

// How loudly a failed load is logged: "no bid" is an ordinary answer (a fill rate, a floor above
// the bids), any other reason a fault worth a warning; either way the load is tried again.
inline engine::log::Level LoadFailureLevel(const std::string& reason) {
  return reason == "no bid" ? engine::log::Level::Info : engine::log::Level::Warn;
}

// One ad network as the loading logic sees it: loads are asynchronous, and `done` runs later on
// the main thread, never inside Load, exactly once.
class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;
  virtual void Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) = 0;
};

}  // namespace services::ads
