#include "services/AdsSetup.h"

namespace services {
namespace {

TEST(AdsSetup, TheRemoteModelsBecomeTheLoadersSettings) {
  const config::Parsed<config::DataAdsMediationConfig> p = config::ParseMediation(R"({
    "typemediation": 1, "TypeOpenAds": 1, "IdFA": "s-fa", "IdRW": "s-rw", "IdBN": "s-bn", "IdOpenAds": "s-open",
    "IdOpenAdsAdmob": "f-open", "TimeDelayLoad": 2, "TimeDelayReload": 30, "ValueAdd": 0.5,
    "DataAdmobAutoFloorFA": {"ListManualID": [{"Id": "t9", "Value": 9}, {"Id": "t21", "Value": 2.1}], "IdHi": "hi", "IdMe": "me"},
    "ListIDAddValueRW": [{"Id": "r1", "Value": 1}, {"Id": "off", "Value": -1}],
    "BenchmarkFA": {"Id": "bench", "Value": 3}})");
  ASSERT_TRUE(p.model) << p.error;
  const config::DataAdsMediationConfig& m = *p.model;
  EXPECT_EQ(NetworkSet(m), 1);
  EXPECT_EQ(NetworkSet(std::nullopt), -1);

  const ads::FloorSetConfig floor = FloorSetFrom(m);
  EXPECT_EQ(floor.second.interstitial, "s-fa");
  EXPECT_EQ(floor.second.appOpen, "s-open");
  ASSERT_EQ(floor.interstitialTiers.list.size(), 2u);
  EXPECT_EQ(floor.interstitialTiers.list[1].value, 2.1);  // not 2.0999999046
  EXPECT_EQ(floor.interstitialTiers.idMe, "me");
  EXPECT_TRUE(floor.rewardedTiers.empty());
  EXPECT_EQ(floor.delayReload, 30);

  const ads::SideBySideConfig sbs = SideBySideFrom(m);
  EXPECT_TRUE(sbs.interstitialTiers.empty());
  ASSERT_EQ(sbs.rewardedTiers.size(), 2u);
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

}  // namespace
}  // namespace services
