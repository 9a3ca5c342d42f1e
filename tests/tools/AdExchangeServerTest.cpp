/*
 * Runs the ad exchange on a loopback port and talks to it with the same request builder and
 * response parser the ad code uses. One test follows a bid from the auction to its win notice, its
 * picture and the record of requests; the other switches through the faults and checks the reason
 * each one gives.
 */
#include "services/ads/ImageDecoder.h"
#include "services/ads/OpenRtb.h"
#include "tools/ad_exchange/ExchangeServer.h"
#include "tools/ad_exchange/LoopbackClient.h"

#include <nlohmann/json.hpp>

namespace tools {
namespace {

using services::ads::rtb::ParseResponse;
using services::ads::rtb::RequestSpec;

// The 3.0 is the price the test later finds in the bid. The creative has no picture of its own
// here, yet its address still has to serve one.
services::ads::HouseCatalog Catalog() {
  services::ads::HouseCatalog c;
  c.tags["fa"] = {3.0, 1.0};
  c.creatives.push_back({"c1", "Title", {}, {}, {}});
  return c;
}

// The floor of 1 lies below the price of 3.0, so the bid passes. The same spec is used to build
// the request and to check the answer.
RequestSpec Spec() {
  RequestSpec s;
  s.id = "a1";
  s.tagid = "fa";
  s.floor = 1;
  return s;
}

TEST(AdExchangeServer, ServesBidsOnLoopbackAndRecordsRequestsAndNotices) {
  ExchangeServer server(Catalog(), 1);
  // Port 0 lets the system choose a free one, and Start returns the number it got.
  const int port = server.Start(0);
  ASSERT_GT(port, 0);
  const LoopbackAnswer a = LoopbackPost(port, "/openrtb2/auction", services::ads::rtb::BuildRequest(Spec()), 2);
  ASSERT_TRUE(a.ok) << a.error;
  const auto parsed = ParseResponse(a.status, a.body, Spec());
  ASSERT_TRUE(parsed.bid) << parsed.reason;
  EXPECT_DOUBLE_EQ(parsed.bid->price, 3.0);
  const std::string win = services::ads::rtb::SubstituteMacros(parsed.bid->notices.win, *parsed.bid, "a1", 3.0);
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port);
  // Has to hold before the prefix is cut off below, since the client takes a port and a path and
  // not a whole address.
  ASSERT_TRUE(win.starts_with(prefix)) << win;
  EXPECT_EQ(LoopbackGet(port, win.substr(prefix.size()), 2).status, 200);

  // The bid's picture is served where its address says, as a PNG of the creative.
  const std::string image = parsed.bid->creative.imageUrl;
  ASSERT_TRUE(image.starts_with(prefix + "/creative/")) << image;
  const LoopbackAnswer png = LoopbackGet(port, image.substr(prefix.size()), 2);
  ASSERT_EQ(png.status, 200);
  const services::ads::DecodeResult pic = services::ads::DecodeImage(png.body);
  ASSERT_TRUE(pic.picture) << pic.error;
  EXPECT_EQ(pic.picture->w, 640);
  EXPECT_EQ(pic.picture->h, 360);
  EXPECT_EQ(LoopbackGet(port, "/creative/nobody", 2).status, 404);

  const LoopbackAnswer rec = LoopbackGet(port, "/requests", 2);
  const nlohmann::json list = nlohmann::json::parse(rec.body)["requests"];
  // Four requests went before this one: the auction, the win notice, the picture and the unknown
  // creative.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]["kind"], "auction");
  EXPECT_EQ(list[0]["body"]["imp"][0]["tagid"], "fa");
  EXPECT_EQ(list[1]["kind"], "win");
  EXPECT_EQ(list[2]["kind"], "creative");
  EXPECT_EQ(list[2]["body"], "c1");
  // Shows that the price macro was filled in before the notice was sent.
  EXPECT_NE(list[1]["body"].get<std::string>().find("price=3"), std::string::npos);
}

TEST(AdExchangeServer, EachFaultIsAFailedLoadWithAReason) {
  ExchangeServer server(Catalog(), 1);
  const int port = server.Start(0);
  ASSERT_GT(port, 0);
  struct Case {
    ExchangeFault fault;
    const char* reason;  // what the parsed reason starts with; "" when the transfer itself fails
  } cases[] = {
      {ExchangeFault::Http500, "http 500"},
      {ExchangeFault::Garbage, "malformed response: not JSON"},
      {ExchangeFault::WrongTypes, "malformed response: bid price is not a number"},
      {ExchangeFault::Huge, "malformed response: too large"},
      {ExchangeFault::Timeout, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FaultName(c.fault));
    server.SetFault(c.fault);
    // The short limit of 0.3 s is there for the Timeout case, where the server holds its answer
    // back.
    const LoopbackAnswer a = LoopbackPost(port, "/openrtb2/auction", services::ads::rtb::BuildRequest(Spec()), 0.3);
    // An empty reason means that the transfer itself has to fail, which leaves nothing to parse.
    // An HTTP 500 is different: the transfer is ok, and the parser turns the status into the
    // reason.
    if (!*c.reason) {
      EXPECT_FALSE(a.ok);
      continue;
    }
    ASSERT_TRUE(a.ok) << a.error;
    const auto parsed = ParseResponse(a.status, a.body, Spec());
    EXPECT_FALSE(parsed.bid);
    EXPECT_TRUE(parsed.reason.starts_with(c.reason)) << parsed.reason;
  }
  // Control over HTTP as a person trying it would: back to bidding, with no fill.
  EXPECT_EQ(LoopbackPost(port, "/control", R"({"fault":"none","fill":0})", 2).status, 200);
  // With a fill of 0 the exchange answers 204, no bid, which is not a fault. The fault had to be
  // cleared as well, as Timeout was the last one set.
  EXPECT_EQ(LoopbackPost(port, "/openrtb2/auction", services::ads::rtb::BuildRequest(Spec()), 2).status, 204);
  EXPECT_EQ(LoopbackPost(port, "/control", R"({"fault":"bogus"})", 2).status, 400);
  server.Stop();  // a timed-out handler still waiting ends here, not after 30 s
}

}  // namespace
}  // namespace tools
