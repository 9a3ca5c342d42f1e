#include "services/ads/SecondNetwork.h"
#include "tests/services/ads/FakeNetwork.h"

namespace services::ads {
namespace {

using testing::FakeNetwork;

// When each load of one format was asked for, failing every one but those listed as fills.
std::vector<double> LoadTimes(AdFormat f, int failures, std::vector<int> fillAt = {}) {
  FakeNetwork net;
  SecondNetwork s(&net);
  SecondNetworkUnits units;
  (f == AdFormat::AppOpen ? units.appOpen : units.interstitial) = "u";
  s.Start(units, 0);
  std::vector<double> at{0};
  double t = 0;
  for (int n = 0; n < failures + static_cast<int>(fillAt.size()); ++n) {
    const std::size_t before = net.loads.size();
    if (std::find(fillAt.begin(), fillAt.end(), n) != fillAt.end()) {
      net.Fill(1);
      s.Take(f);
      s.ShowEnded(f);
    } else {
      net.Fail();
    }
    while (net.loads.size() == before && t < 1000) s.Update(t += 1);
    at.push_back(t);
  }
  return at;
}

TEST(SecondNetwork, RetriesAFailedLoadAfterADoublingDelayThatASuccessResets) {
  // Three failures, a success (shown and reloaded at once), then a failure: 2, 4, 8, then 2 again.
  EXPECT_EQ(LoadTimes(AdFormat::Interstitial, 4, {3}), (std::vector<double>{0, 2, 6, 14, 14, 16}));
  // Seven failures: 2, 4, 8, 16, 32, 64 and 64.
  const std::vector<double> seven = LoadTimes(AdFormat::Interstitial, 7);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < seven.size(); ++i) gaps.push_back(seven[i] - seven[i - 1]);
  EXPECT_EQ(gaps, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
  // App-open ads follow the same rule, and a success resets their count too.
  EXPECT_EQ(LoadTimes(AdFormat::AppOpen, 3, {2}), (std::vector<double>{0, 2, 6, 6, 8}));
}

TEST(SecondNetwork, LoadsEveryFormatThatHasAUnitAndReportsEachPrice) {
  FakeNetwork net;
  SecondNetwork s(&net);
  std::vector<std::pair<AdFormat, double>> priced;
  s.onLoaded = [&](AdFormat f, const Ad& ad) { priced.emplace_back(f, ad.cpm); };
  EXPECT_EQ(s.Price(AdFormat::Interstitial), -1);
  s.Start({"fa", "rw", "", ""}, 0);
  EXPECT_EQ(net.units(), (std::vector<std::string>{"fa", "rw"}));
  net.Fill(1.5);
  net.Fill(4.0);
  EXPECT_EQ(priced, (std::vector<std::pair<AdFormat, double>>{{AdFormat::Interstitial, 1.5}, {AdFormat::Rewarded, 4.0}}));
  EXPECT_EQ(s.Price(AdFormat::Rewarded), 4.0);
  // A rewarded ad being ready says nothing about the interstitial.
  s.Take(AdFormat::Interstitial);
  EXPECT_EQ(s.Price(AdFormat::Interstitial), -1);
  // Starting again changes units but does not load twice.
  s.Start({"fa2", "rw2", "", ""}, 1);
  EXPECT_EQ(net.loads.size(), 2u);
  s.ShowEnded(AdFormat::Interstitial);
  EXPECT_EQ(net.loads.back().unit, "fa2");
}

}  // namespace
}  // namespace services::ads
