/*
 * Feeds remote ad settings through the parser as JSON text and checks the loader settings made
 * from the resulting models. One mediation model yields the network set and both the floor and the
 * side-by-side configuration, while placements and bidding addresses are converted on their own.
 * Settings that are absent matter too: they must come out empty or unusable, not as errors.
 */
#include "services/AdsSetup.h"

namespace services {
namespace {

TEST(AdsSetup, TheRemoteModelsBecomeTheLoadersSettings) {
  // Interstitial tiers are given only in the floor list and rewarded tiers only in the add-value
  // list, so each configuration below must have one filled and one empty; reading the wrong list
  // would show.
  const config::Parsed<config::DataAdsMediationConfig> p = config::ParseMediation(R"({
    "typemediation": 1, "TypeOpenAds": 1, "IdFA": "s-fa", "IdRW": "s-rw", "IdBN": "s-bn", "IdOpenAds": "s-open",
    "IdOpenAdsAdmob": "f-open", "TimeDelayLoad": 2, "TimeDelayReload": 30, "ValueAdd": 0.5,
    "DataAdmobAutoFloorFA": {"ListManualID": [{"Id": "t9", "Value": 9}, {"Id": "t21", "Value": 2.1}], "IdHi": "hi", "IdMe": "me"},
    "ListIDAddValueRW": [{"Id": "r1", "Value": 1}, {"Id": "off", "Value": -1}],
    "BenchmarkFA": {"Id": "bench", "Value": 3}})");
  ASSERT_TRUE(p.model) << p.error;
  // A reference into p, which therefore has to outlive every use of m.
  const config::DataAdsMediationConfig& m = *p.model;
  EXPECT_EQ(NetworkSet(m), 1);
  EXPECT_EQ(NetworkSet(std::nullopt), -1);

  const ads::FloorSetConfig floor = FloorSetFrom(m);
  EXPECT_EQ(floor.second.interstitial, "s-fa");
  EXPECT_EQ(floor.second.appOpen, "s-open");
  ASSERT_EQ(floor.interstitialTiers.list.size(), 2u);
  // Exact equality holds only if the value stays a double all the way from the JSON.
  EXPECT_EQ(floor.interstitialTiers.list[1].value, 2.1);  // not 2.0999999046
  EXPECT_EQ(floor.interstitialTiers.idMe, "me");
  EXPECT_TRUE(floor.rewardedTiers.empty());
  EXPECT_EQ(floor.delayReload, 30);

  const ads::SideBySideConfig sbs = SideBySideFrom(m);
  EXPECT_TRUE(sbs.interstitialTiers.empty());
  ASSERT_EQ(sbs.rewardedTiers.size(), 2u);
  // The entry with value -1 keeps its place in the list, so the size is still 2, but it does not
  // count as usable.
  EXPECT_FALSE(sbs.rewardedTiers[1].usable());
  EXPECT_EQ(sbs.valueAdd, 0.5);
  EXPECT_EQ(sbs.benchmarkInterstitial.id, "bench");
  EXPECT_FALSE(sbs.benchmarkRewarded.usable());
  EXPECT_TRUE(sbs.appOpenFromFirst);
  EXPECT_EQ(sbs.firstAppOpenUnit, "f-open");

  std::string error;
  const ads::PlacementTable t = PlacementsFrom(config::ResolvePlacements(
      R"({"ConfigBanner": {"IsShow": true}, "StructAds": {"btnSell": {"IsShow": true, "TimeShow": 30}}})", &error));
  EXPECT_TRUE(t.bannerOnStart);
  ASSERT_EQ(t.placements.count("btnSell"), 1u);
  EXPECT_EQ(t.placements.at("btnSell").timeShow, 30);
}

TEST(AdsSetup, OnlyHttpAddressesMakeANetworkOverHttpAndTheBidTimeIsBounded) {
  // A bidding time of 0 is raised to 100 and 99999 is cut to 5000, while 300 and 800 pass
  // unchanged. Only a refused address sets the error, and it drops that address alone: the third
  // case keeps its second one.
  struct Case {
    const char* first;
    const char* second;
    int tmax;
    const char* firstUrl;  // "" for the house
    const char* secondUrl;
    int tmaxMs;
    bool refused;
  } cases[] = {
      {"", "", 0, "", "", 100, false},
      {"http://127.0.0.1:1/a", "https://x.test/b", 800, "http://127.0.0.1:1/a", "https://x.test/b", 800, false},
      {"file:///etc/passwd", "http://h/b", 99999, "", "http://h/b", 5000, true},
      {"127.0.0.1:8940", "", 300, "", "", 300, true},
  };
  for (const Case& c : cases) {
    config::DataAdsMediationConfig m;
    m.rtbFirstUrl = c.first;
    m.rtbSecondUrl = c.second;
    m.rtbTmaxMs = c.tmax;
    const RtbChoice r = RtbFrom(m);
    EXPECT_EQ(r.firstUrl, c.firstUrl) << c.first;
    EXPECT_EQ(r.secondUrl, c.secondUrl) << c.second;
    EXPECT_EQ(r.tmaxMs, c.tmaxMs) << c.tmax;
    EXPECT_EQ(!r.error.empty(), c.refused) << r.error;
  }
  // The all-capitals key still fills rtbTmaxMs.
  const auto p = config::ParseMediation(R"({"rtbFirstUrl": "http://a/", "RTBTMAXMS": 250})");
  ASSERT_TRUE(p.model);
  EXPECT_EQ(p.model->rtbFirstUrl, "http://a/");
  EXPECT_EQ(p.model->rtbTmaxMs, 250);
  // A number in place of the address text makes the model malformed; it is not treated as an empty
  // address.
  EXPECT_TRUE(config::ParseMediation(R"({"rtbSecondUrl": 5})").malformed());
}

}  // namespace
}  // namespace services
