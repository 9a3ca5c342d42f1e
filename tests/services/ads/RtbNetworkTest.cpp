/*
 * Runs loads over HTTP against an exchange server that the fixture starts. Transfers move on while
 * the client is polled, so the helpers poll until an outcome or enough records have arrived. What
 * the server recorded shows the requests and notices as they were received, and faults switched on
 * in it show the reason each of them ends in. Loads that cannot be sent are tried without a
 * server.
 */
#include "services/ads/RtbNetwork.h"

#include "engine/net/HttpClient.h"
#include "harness/HttpPolling.h"
#include "tools/ad_exchange/ExchangeServer.h"

#include <nlohmann/json.hpp>

#include <map>

namespace services::ads {
namespace {

using engine::net::PollUntil;
using tools::ExchangeFault;

// Members are destroyed from the last to the first: the network goes before the client it points
// to, and the client before the server.
struct Fixture {
  tools::ExchangeServer server{[] {
                                 HouseCatalog c;
                                 // A price of 3.5 with a fill rate of 1.0: a floor of 2.0 is met
                                 // without any chance involved, and a floor of 9.0 is not.
                                 c.tags["fa"] = {3.5, 1.0};
                                 c.creatives.push_back({"c1", "Dig deeper", {}, {}, {}});
                                 return c;
                               }(),
                               1};
  engine::net::HttpClient http;
  std::unique_ptr<RtbNetwork> net;
  Fixture(int tmaxMs = 1000, std::size_t maxBytes = rtb::kMaxResponseBytes) {
    const int port = server.Start(0);
    RtbEndpoint e{"house-http", server.AuctionUrl(), tmaxMs, maxBytes, {"com.example.undercell", "Undercell", "1"}, 1280, 720};
    // A port of 0 means the server did not start. Without an address the loads then fail with a
    // reason of their own.
    if (port == 0) e.auctionUrl.clear();
    net = std::make_unique<RtbNetwork>(&http, e);
  }
  std::optional<LoadOutcome> Load(AdFormat f, const std::string& unit, double floor) {
    std::optional<LoadOutcome> got;
    net->Load({f, unit, floor}, [&](LoadOutcome o) { got = std::move(o); });
    // An empty result means that no outcome came while polling, which differs from an outcome
    // without an ad.
    if (!PollUntil(http, [&] { return got.has_value(); })) return std::nullopt;
    return got;
  }
  std::vector<tools::ExchangeRecord> Records(std::size_t atLeast) {
    std::vector<tools::ExchangeRecord> r;
    // Waits for the transfers to end as well as for the count. If the wait runs out, the records
    // so far are returned, so callers check the size themselves.
    PollUntil(http, [&] { return (r = server.Records()).size() >= atLeast && http.inFlight() == 0; });
    return r;
  }
};

TEST(RtbNetwork, LoadsAnAdOverHttpAndFiresItsNoticesWithThePriceFilledIn) {
  Fixture f;
  const std::optional<LoadOutcome> o = f.Load(AdFormat::Rewarded, "fa", 2.0);
  ASSERT_TRUE(o && o->ad) << (o ? o->reason : "no answer");
  EXPECT_EQ(o->ad->network, "house-http");
  EXPECT_DOUBLE_EQ(o->ad->cpm, 3.5);
  EXPECT_EQ(o->ad->creative.title, "Dig deeper");
  o->ad->Notify(Notice::Win);
  o->ad->Notify(Notice::Billing);
  o->ad->Notify(Notice::Loss, kLossExpired);
  // One auction and three notices. The auction was answered before the notices were sent, so it is
  // the first record.
  const auto rec = f.Records(4);
  ASSERT_EQ(rec.size(), 4u);
  const nlohmann::json req = nlohmann::json::parse(rec[0].body);
  EXPECT_EQ(req["imp"][0]["tagid"], "fa");
  EXPECT_EQ(req["imp"][0]["rwdd"], 1);
  EXPECT_EQ(req["tmax"], 1000);
  EXPECT_FALSE(req.contains("device") && req["device"].contains("ifa"));
  // The three notices travel side by side: they may arrive in any order.
  std::map<std::string, std::string> notice;
  for (std::size_t i = 1; i < rec.size(); ++i) notice[rec[i].kind] = rec[i].body;
  EXPECT_NE(notice["win"].find("price=3.5"), std::string::npos) << notice["win"];
  EXPECT_NE(notice["billing"].find("price=3.5"), std::string::npos) << notice["billing"];
  EXPECT_NE(notice["loss"].find("reason=2"), std::string::npos) << notice["loss"];
}

TEST(RtbNetwork, NoBidAndEveryFaultOfTheExchangeEndInAFailedLoadWithAReason) {
  struct Case {
    ExchangeFault fault;
    double floor;
    const char* reason;
  } cases[] = {
      {ExchangeFault::None, 9.0, "no bid"},  // the floor is above the tag's price
      {ExchangeFault::Http500, 0, "http 500"},
      {ExchangeFault::Garbage, 0, "malformed response: not JSON"},
      {ExchangeFault::WrongTypes, 0, "malformed response"},
      {ExchangeFault::Huge, 0, "too large"},  // the HTTP client's own cap
      {ExchangeFault::Timeout, 0, "timeout"}, // tmax bounds the whole transfer
  };
  // A tmax of 250 ms keeps the timeout case short, and the cap of 64 KiB is what the huge answer
  // runs into.
  Fixture f(250, 64 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::FaultName(c.fault));
    f.server.SetFault(c.fault);
    const std::optional<LoadOutcome> o = f.Load(AdFormat::Interstitial, "fa", c.floor);
    // Even a faulty exchange has to complete the load; a completion that never runs would leave
    // the caller waiting.
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->ad);
    EXPECT_TRUE(o->reason.starts_with(c.reason)) << o->reason;
  }
}

TEST(RtbNetwork, ALoadThatCannotBeSentStillCompletesLaterAndOneInFlightIsCancelledWithTheNetwork) {
  engine::net::HttpClient http;
  // One network has no client and the other no address, so neither can send. The failure is kept
  // for the network's own Poll, and a caller is not called back while still inside Load.
  RtbNetwork none(nullptr, {"x", "http://127.0.0.1:1/"});
  RtbNetwork noUrl(&http, {"y", ""});
  std::vector<std::string> reasons;
  none.Load({AdFormat::Interstitial, "u", 0}, [&](LoadOutcome o) { reasons.push_back(o.reason); });
  noUrl.Load({AdFormat::Interstitial, "u", 0}, [&](LoadOutcome o) { reasons.push_back(o.reason); });
  EXPECT_TRUE(reasons.empty());
  none.Poll();
  noUrl.Poll();
  EXPECT_EQ(reasons, (std::vector<std::string>{"no HTTP client", "no auction address"}));

  Fixture f;
  // The answer takes 0.2 s, so the load is still in flight when the network is destroyed.
  f.server.SetLatency(0.2);
  bool called = false;
  f.net->Load({AdFormat::Interstitial, "fa", 0}, [&](LoadOutcome) { called = true; });
  f.net.reset();
  EXPECT_EQ(f.http.inFlight(), 0u);
  // One more poll would deliver a completion that had survived the cancelling.
  f.http.Poll();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace services::ads
