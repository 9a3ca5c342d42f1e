// A bid response as an exchange may send it: any bytes at all, under any HTTP status.
// Promises checked: nothing escapes or crashes; a bid read is for the one impression, at or
// above the floor, finite, with a picture to show; a failure always says why; the notice
// macros can be filled in. The same bytes as a bid request to the house exchange: it answers
// 200, 204 or 400, and a 200 answer reads back as a bid.
#include "engine/core/Log.h"
#include "fuzz/FuzzCheck.h"
#include "services/ads/HouseExchange.h"
#include "services/ads/OpenRtb.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace services::ads;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetLevel(engine::log::Level::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  rtb::RequestSpec spec;
  spec.id = "auction-1";
  spec.tagid = "unit";
  spec.floor = 1.5;
  for (int status : {200, 204, 500}) {
    const rtb::ParseResult r = rtb::ParseResponse(status, body, spec);
    FUZZ_CHECK(r.bid.has_value() != !r.reason.empty());
    if (status != 200) FUZZ_CHECK(!r.bid);
    if (!r.bid) continue;
    const rtb::Bid& b = *r.bid;
    FUZZ_CHECK(std::isfinite(b.price) && b.price >= spec.floor);
    FUZZ_CHECK(b.impid == "1");
    FUZZ_CHECK(!b.creative.imageUrl.empty());
    for (const std::string* url : {&b.notices.win, &b.notices.billing, &b.notices.loss})
      FUZZ_CHECK(rtb::SubstituteMacros(*url, b, spec.id, b.price, kLossOutbid).find("${AUCTION_PRICE}") == std::string::npos);
  }

  HouseExchange house(BuiltInHouseCatalog(), 1);
  const HttpAnswer a = house.Answer(body);
  FUZZ_CHECK(a.status == 200 || a.status == 204 || a.status == 400);
  if (a.status == 200) {
    rtb::RequestSpec any;  // the request's own id is echoed; an empty id accepts any
    const rtb::ParseResult back = rtb::ParseResponse(a.status, a.body, any);
    // The house echoes the impression's id; this reader knows only impression "1".
    FUZZ_CHECK(back.bid || back.reason.find("unknown impression") != std::string::npos);
  }
  return 0;
}
