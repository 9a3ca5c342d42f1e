#pragma once
// The OpenRTB 2.6 messages the ad layer exchanges: a bid request for one impression, and the
// reading of a bid response into one bid (or the reason there is none). JSON only.
//
// What a request never carries: device identifiers (no ifa, no ip, no user agent), user ids or
// geolocation. The exchange learns the app, the unit, the floor and the format.
#include "services/ads/AdTypes.h"

#include <string>
#include <string_view>

namespace services::ads::rtb {

struct AppInfo {
  std::string bundle;   // "com.example.undercell"
  std::string name;
  std::string version;
};

struct RequestSpec {
  std::string id;                       // the auction's id; the response must echo it
  AdFormat format = AdFormat::Interstitial;
  std::string tagid;                    // the unit id
  double floor = 0;                     // CPM in USD; 0 sends no floor
  int w = 0, h = 0;                     // banner / full-screen size; 0: not sent
  bool native = false;                  // also offer a native (title + image) answer
  int tmaxMs = 1000;
  AppInfo app;
  bool test = false;                    // OpenRTB `test`: the exchange must not bill
};

// The request body as JSON text.
std::string BuildRequest(const RequestSpec& spec);

struct Bid {
  std::string id, impid, crid, seat;
  double price = 0;                     // CPM
  std::string adm;                      // as received (macros substituted)
  Creative creative;                    // what adm describes
  BidNotices notices;                   // nurl, burl, lurl with the macros still in them
};

struct ParseResult {
  std::optional<Bid> bid;
  std::string reason;                   // when !bid: "no bid", "http 500", "malformed response: ..."
};

// Responses larger than this are not parsed (a well-formed answer to one impression is a few kB).
inline constexpr std::size_t kMaxResponseBytes = 256 * 1024;

// Reads an HTTP answer to `request`: the best-paying valid bid for its impression at or above
// its floor. 204 or an empty seatbid is "no bid"; anything malformed or of the wrong type is a
// failure with a reason, never an exception.
ParseResult ParseResponse(int httpStatus, std::string_view body, const RequestSpec& request);

// Replaces the OpenRTB macros of a notice (or adm) address. `price` fills ${AUCTION_PRICE};
// `lossCode` (< 0: leave empty) fills ${AUCTION_LOSS}; the ids fill their own macros.
std::string SubstituteMacros(std::string_view text, const Bid& bid, const std::string& auctionId, double price,
                             int lossCode = -1);

}  // namespace services::ads::rtb
