/*
 * Tests the OpenRTB codec in both directions. Requests are built from a spec and parsed again with
 * a JSON library, to see which members are sent and which are left out. Responses go through the
 * parser as a status and a text, and the same kind of spec supplies the id and floor they are
 * judged by. The last test follows a native answer on to its notice addresses, whose macros are
 * filled in only after parsing.
 */
#include "services/ads/OpenRtb.h"

#include <nlohmann/json.hpp>

namespace services::ads::rtb {
namespace {

using nlohmann::json;

RequestSpec Spec(AdFormat f = AdFormat::Interstitial, double floor = 2.5) {
  RequestSpec s;
  s.id = "auction-7";
  s.format = f;
  s.tagid = "unit-fa-hi";
  s.floor = floor;
  s.w = 1280;
  s.h = 720;
  s.tmaxMs = 800;
  s.app = {"com.example.undercell", "Undercell", "1.0"};
  return s;
}

TEST(OpenRtbRequest, CarriesTheImpressionTheFloorAndTheAppButNoDeviceIdentifiers) {
  struct Case {
    AdFormat format;
    int instl, rwdd;
  } cases[] = {{AdFormat::Interstitial, 1, 0}, {AdFormat::AppOpen, 1, 0}, {AdFormat::Rewarded, 1, 1}, {AdFormat::Banner, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    const json req = json::parse(BuildRequest(Spec(c.format)));
    EXPECT_EQ(req["id"], "auction-7");
    EXPECT_EQ(req["tmax"], 800);
    EXPECT_EQ(req["app"]["bundle"], "com.example.undercell");
    EXPECT_EQ(req["app"]["name"], "Undercell");
    ASSERT_EQ(req["imp"].size(), 1u);
    const json& imp = req["imp"][0];
    EXPECT_EQ(imp["tagid"], "unit-fa-hi");
    EXPECT_DOUBLE_EQ(imp["bidfloor"].get<double>(), 2.5);
    EXPECT_EQ(imp["bidfloorcur"], "USD");
    // Reading with a default of 0 lets a request leave the member out instead of sending a 0.
    EXPECT_EQ(imp.value("instl", 0), c.instl);
    EXPECT_EQ(imp.value("rwdd", 0), c.rwdd);
    EXPECT_EQ(imp["banner"]["w"], 1280);
    EXPECT_EQ(imp["banner"]["h"], 720);
    EXPECT_FALSE(req.contains("user"));
    // The device object may be missing altogether; if it is sent, none of these members may be in
    // it.
    if (req.contains("device")) {
      for (const char* k : {"ifa", "ip", "ipv6", "ua", "didsha1", "dpidmd5", "geo"}) EXPECT_FALSE(req["device"].contains(k)) << k;
    }
  }
  // No floor, no size: neither is sent. A native offer carries its own request as text.
  RequestSpec bare = Spec(AdFormat::Interstitial, 0);
  bare.w = bare.h = 0;
  bare.native = true;
  const json imp = json::parse(BuildRequest(bare))["imp"][0];
  EXPECT_FALSE(imp.contains("bidfloor"));
  EXPECT_FALSE(imp["banner"].contains("w"));
  // The native request is JSON inside a JSON string, hence the second parse. Its two assets fit
  // the title and the picture a native answer brings back.
  const json native = json::parse(imp["native"]["request"].get<std::string>());
  EXPECT_EQ(native["assets"].size(), 2u);
}

// Puts the bids under a single seat. Several can be passed as one text with commas between them;
// another id produces the mismatch case.
std::string Response(const std::string& bids, const std::string& id = "auction-7") {
  return R"({"id":")" + id + R"(","seatbid":[{"seat":"s1","bid":[)" + bids + "]}]}";
}

TEST(OpenRtbResponse, ReadsTheBestBidOrSaysWhyThereIsNone) {
  const std::string img = R"("adm":"https://cdn.test/a.png")";
  // The best of three stands in the middle, 3, 4.5, 2.6, so taking the first or the last bid would
  // fail. In the last case a text price spoils only its own bid: the 2.9 beside it still wins, and
  // a bad bid's reason counts only when no bid is usable.
  struct Case {
    const char* name;
    int status;
    std::string body;
    double price;        // < 0: no bid expected
    const char* reason;  // what the reason starts with
  } cases[] = {
      {"one bid", 200, Response(R"({"id":"b","impid":"1","price":3.1,)" + img + "}"), 3.1, ""},
      {"best of three", 200,
       Response(R"({"impid":"1","price":3,)" + img + R"(},{"impid":"1","price":4.5,)" + img + R"(},{"impid":"1","price":2.6,)" + img + "}"),
       4.5, ""},
      {"204", 204, "", -1, "no bid"},
      {"empty body", 200, "  ", -1, "no bid"},
      {"empty seatbid", 200, R"({"id":"auction-7","seatbid":[]})", -1, "no bid"},
      {"no seatbid", 200, R"({"id":"auction-7","nbr":2})", -1, "no bid"},
      {"http 500", 500, "oops", -1, "http 500"},
      {"not json", 200, "{\"id\": [", -1, "malformed response: not JSON"},
      {"not an object", 200, "[1,2]", -1, "malformed response: not an object"},
      {"seatbid of wrong type", 200, R"({"seatbid":{}})", -1, "malformed response: seatbid is not an array"},
      {"price as text", 200, Response(R"({"impid":"1","price":"3.1",)" + img + "}"), -1, "malformed response: bid price is not a number"},
      {"negative price", 200, Response(R"({"impid":"1","price":-1,)" + img + "}"), -1, "malformed response: bid price out of range"},
      {"adm of wrong type", 200, Response(R"({"impid":"1","price":3,"adm":7})"), -1, "malformed response: a bid member has the wrong type"},
      {"below the floor", 200, Response(R"({"impid":"1","price":2.4,)" + img + "}"), -1, "malformed response: bid below the floor"},
      {"other impression", 200, Response(R"({"impid":"2","price":3,)" + img + "}"), -1, "malformed response: bid for an unknown"},
      {"markup adm", 200, Response(R"({"impid":"1","price":3,"adm":"<div>ad</div>"})"), -1, "malformed response: adm is neither"},
      {"id mismatch", 200, Response(R"({"impid":"1","price":3,)" + img + "}", "other"), -1, "malformed response: id mismatch"},
      {"other currency", 200, R"({"id":"auction-7","cur":"EUR","seatbid":[]})", -1, "unsupported currency EUR"},
      {"a bad bid beside a good one", 200,
       Response(R"({"impid":"1","price":"x"},{"impid":"1","price":2.9,)" + img + "}"), 2.9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParseResult r = ParseResponse(c.status, c.body, Spec());
    if (c.price < 0) {
      EXPECT_FALSE(r.bid);
      // Only the start is compared, so a reason may go on with details.
      EXPECT_TRUE(r.reason.starts_with(c.reason)) << r.reason;
    } else {
      ASSERT_TRUE(r.bid) << r.reason;
      EXPECT_DOUBLE_EQ(r.bid->price, c.price);
      EXPECT_EQ(r.bid->creative.imageUrl, "https://cdn.test/a.png");
    }
  }
  // Leading spaces are legal in JSON and the text ends in a valid object, so nothing but the
  // length can be the cause. An answer this long is refused although most of it is blank.
  EXPECT_EQ(ParseResponse(200, std::string(kMaxResponseBytes + 1, ' ') + "{}", Spec()).reason, "malformed response: too large");
}

TEST(OpenRtbResponse, ReadsANativeAnswerAndSubstitutesTheNoticeMacros) {
  // The answer sits inside a "native" member here, while the one without an image further down has
  // its assets at the top level; the parser reads both forms. Either way it travels as text in the
  // bid's adm.
  const json adm = {{"native", {{"assets", json::array({json{{"id", 1}, {"title", {{"text", "Dig deeper"}}}},
                                                       json{{"id", 2}, {"img", {{"url", "https://cdn.test/${AUCTION_PRICE}.png"}, {"w", 600}, {"h", 300}}}}})}}}};
  const json bid = {{"id", "bid-1"},
                    {"impid", "1"},
                    {"price", 3.25},
                    {"adm", adm.dump()},
                    {"nurl", "https://x.test/win?p=${AUCTION_PRICE}&a=${AUCTION_ID}&b=${AUCTION_BID_ID}"},
                    {"burl", "https://x.test/bill?p=${AUCTION_PRICE}"},
                    {"lurl", "https://x.test/loss?r=${AUCTION_LOSS}&p=${AUCTION_PRICE}"}};
  const ParseResult r = ParseResponse(200, Response(bid.dump()), Spec());
  ASSERT_TRUE(r.bid) << r.reason;
  EXPECT_EQ(r.bid->creative.title, "Dig deeper");
  // The macro in the picture's address is replaced during parsing, with the bid's own price.
  EXPECT_EQ(r.bid->creative.imageUrl, "https://cdn.test/3.25.png");
  EXPECT_EQ(r.bid->creative.w, 600);
  EXPECT_EQ(SubstituteMacros(r.bid->notices.win, *r.bid, "auction-7", 3.25), "https://x.test/win?p=3.25&a=auction-7&b=bid-1");
  // The price passed in is used, not the bid's 3.25, and a whole number is written without
  // decimals: 3, not 3.0.
  EXPECT_EQ(SubstituteMacros(r.bid->notices.billing, *r.bid, "auction-7", 3), "https://x.test/bill?p=3");
  // kLossOutbid is written as its number, 102.
  EXPECT_EQ(SubstituteMacros(r.bid->notices.loss, *r.bid, "auction-7", 3.25, kLossOutbid), "https://x.test/loss?r=102&p=3.25");

  // Native answers without an image cannot be drawn.
  const json noImage = {{"assets", json::array({json{{"id", 1}, {"title", {{"text", "t"}}}}})}};
  const json bid2 = {{"impid", "1"}, {"price", 3}, {"adm", noImage.dump()}};
  EXPECT_EQ(ParseResponse(200, Response(bid2.dump()), Spec()).reason, "malformed response: native adm without an image");
}

}  // namespace
}  // namespace services::ads::rtb
