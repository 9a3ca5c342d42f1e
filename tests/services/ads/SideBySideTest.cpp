#include "services/ads/SideBySide.h"
#include "tests/services/ads/FakeNetwork.h"

namespace services::ads {
namespace {

using testing::FakeNetwork;

const std::vector<TierId> kTiers{{"t5", 5.0}, {"t1", 1.0}, {"t2", 2.0}, {"off", -1}};

TEST(SideBySideChoice, PicksTheCheapestTierThatBeatsTheTargetElseTheHighest) {
  struct Case {
    double target;
    TierId bench;
    const char* want;  // "" for none
    std::vector<TierId> tiers = kTiers;
  } cases[] = {
      {1.2 + 0.5, {}, "t2"},             // second network at 1.2 CPM, margin 0.5
      {9.0 + 0.5, {}, "t5"},             // nothing beats it: the highest tier
      {1.0, {}, "t1"},                   // a floor equal to the target is enough
      {0.0, {}, "t1"},
      {2.5, {"bench", 3.0}, "bench"},    // a usable benchmark at or above the target wins
      {3.5, {"bench", 3.0}, "t5"},       // below the target: the walk decides
      {2.5, {"bench", -1}, "t5"},        // a switched-off benchmark is not usable
      {2.5, {"", 3.0}, "t5"},
      {1.0, {}, "", {}},                 // no tiers: nothing is loaded
      {1.0, {}, "", {{"off", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "target " << c.target << " bench " << c.bench.id);
    const TierId* t = c.bench.id.empty() && c.bench.value == 0 ? ChooseTier(c.tiers, c.target)
                                                               : ChooseTierWithBenchmark(c.tiers, c.bench, c.target);
    EXPECT_EQ(t ? t->id : "", c.want);
  }
}

TEST(SideBySideChoice, ShowsTheBetterPayingAdAndServesRewardedRequestsWithInterstitialsThatPayAsMuch) {
  using S = Source;
  const Offer none{};
  // Both networks' prices are CPM: a second-network ad at 4.0 beats a first-network tier of 2.0.
  EXPECT_EQ(ChooseInterstitial({4.0}, {2.0}), S::SecondInterstitial);
  EXPECT_EQ(ChooseInterstitial({2.0}, {2.0}), S::FirstInterstitial);  // a tie goes to the first network
  EXPECT_EQ(ChooseInterstitial(none, {2.0}), S::FirstInterstitial);
  EXPECT_EQ(ChooseInterstitial(none, none), S::None);

  struct Case {
    const char* name;
    Offer secondRw, firstRw, secondFa, firstFa;
    int drops;
    RewardedChoice want;
  } cases[] = {
      {"rewarded pays more", {5}, {4}, {3}, none, 0, {S::SecondRewarded, false, false}},
      {"first rewarded wins a tie between rewarded", {4}, {4}, {3}, none, 0, {S::FirstRewarded, false, false}},
      {"interstitial pays as much", {3}, none, {3}, none, 0, {S::SecondInterstitial, true, false}},
      {"rewarded at 0.95 of it", {2.85}, none, none, {3}, 0, {S::FirstInterstitial, true, false}},
      {"rewarded at 0.8 of it: dropped", none, {2.4}, {3}, none, 0, {S::SecondInterstitial, true, true}},
      {"after four drops in a row, no more", none, {2.4}, {3}, none, 4, {S::SecondInterstitial, true, false}},
      {"only an interstitial", none, none, {1}, none, 0, {S::SecondInterstitial, true, false}},
      {"only a rewarded", none, {1}, none, none, 0, {S::FirstRewarded, false, false}},
      {"nothing", none, none, none, none, 0, {S::None, false, false}},
      {"free ads do not divide by zero", {0}, none, {0}, none, 0, {S::SecondInterstitial, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RewardedChoice got = ChooseRewarded(c.secondRw, c.firstRw, c.secondFa, c.firstFa, c.drops);
    EXPECT_EQ(got.show, c.want.show);
    EXPECT_EQ(got.interstitialForReward, c.want.interstitialForReward);
    EXPECT_EQ(got.dropFirstRewarded, c.want.dropFirstRewarded);
  }
}

struct Fixture {
  FakeNetwork first, second;
  SideBySide sbs{&first, &second};
  Fixture() {
    first.name = "first";
    second.name = "second";
    SideBySideConfig c;
    c.second = {"s-fa", "s-rw", "", ""};
    c.interstitialTiers = kTiers;
    c.rewardedTiers = {{"r1", 1.0}, {"r3", 3.0}, {"r8", 8.0}};
    c.valueAdd = 0.5;
    c.benchmarkInterstitial = {"bench", 3.0};
    sbs.Configure(c, 0);
  }
};

TEST(SideBySide, TheSecondNetworksPriceChoosesTheFirstNetworksTierAndTheBenchmarkPricesTheReload) {
  Fixture f;
  EXPECT_TRUE(f.first.loads.empty());  // the first network waits for the second's price
  f.second.Fill(1.2);                  // interstitial
  ASSERT_EQ(f.first.loads.size(), 1u);
  EXPECT_EQ(f.first.loads[0].unit, "t2");
  EXPECT_DOUBLE_EQ(f.first.loads[0].floor, 2.0);
  f.first.Fill(2.0);
  EXPECT_EQ(f.sbs.firstTierValue(AdFormat::Interstitial), 2.0);
  // The first network pays more: it is shown; the second's stays loaded for the next request.
  std::optional<Pick> p = f.sbs.Take(AdFormat::Interstitial);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ad.network, "first");
  EXPECT_TRUE(f.sbs.Ready(AdFormat::Interstitial));
  // Closed: the next tier is priced from the one shown (2.0 + 0.5), and the benchmark (3.0) covers it.
  p->ended();
  EXPECT_EQ(f.first.loads.back().unit, "bench");
}

TEST(SideBySide, ARewardedAdPayingTooLittleIsDroppedAndTheInterstitialEarnsTheReward) {
  Fixture f;
  f.second.Fill(1.2);  // second interstitial at 1.2 -> first loads t2
  f.second.Fill(0.5);  // second rewarded at 0.5 -> first loads r1
  f.first.Fill(2.0);   // first interstitial
  f.first.Fill(1.0);   // first rewarded
  ASSERT_TRUE(f.sbs.Ready(AdFormat::Rewarded));
  std::optional<Pick> p = f.sbs.Take(AdFormat::Rewarded);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->interstitialForReward);
  EXPECT_EQ(p->ad.network, "first");
  EXPECT_EQ(p->ad.format, AdFormat::Interstitial);
  EXPECT_EQ(f.sbs.dropsInARow(), 1);
  EXPECT_EQ(f.sbs.firstReady(AdFormat::Rewarded), nullptr);
  // The dropped ads told their exchanges, and the second network loads a rewarded ad again.
  EXPECT_EQ(f.first.notices, (std::vector<std::string>{"loss r1 102"}));
  EXPECT_EQ(f.second.notices, (std::vector<std::string>{"loss s-rw 2"}));
  EXPECT_EQ(f.second.loads.back().unit, "s-rw");
}

TEST(SideBySide, TheAppOpenAdComesFromTheNetworkTheConfigurationNamesAndAFailedLoadIsRetried) {
  FakeNetwork first, second;
  SideBySide sbs(&first, &second);
  SideBySideConfig c;
  c.second = {"", "", "", "s-open"};
  c.appOpenFromFirst = true;
  c.firstAppOpenUnit = "f-open";
  sbs.Configure(c, 0);
  EXPECT_TRUE(second.loads.empty());
  ASSERT_EQ(first.units(), (std::vector<std::string>{"f-open"}));
  first.Fail();
  sbs.Update(1.9);
  EXPECT_EQ(first.loads.size(), 1u);
  sbs.Update(2);
  ASSERT_EQ(first.loads.size(), 2u);
  first.Fill(1);
  EXPECT_TRUE(sbs.Ready(AdFormat::AppOpen));
  std::optional<Pick> p = sbs.Take(AdFormat::AppOpen);
  ASSERT_TRUE(p);
  p->ended();
  EXPECT_EQ(first.loads.size(), 3u);  // the next one loads after the show
}

}  // namespace
}  // namespace services::ads
