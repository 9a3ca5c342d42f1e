#include "services/ads/PlacementGate.h"
#include "tests/services/ads/FakeStock.h"

namespace services::ads {
namespace {

using testing::FakeDisplay;
using testing::FakeStock;

struct Fixture {
  FakeStock stock;
  FakeDisplay display;
  AdRouter router{&display};
  PlacementGate gate{&router};
  std::vector<std::string> reports;
  int noAd = 0;
  Fixture() {
    router.Configure(1, nullptr, &stock);
    gate.SetTable({true, {{"btnSell", {true, 30}}, {"closeSetting", {true, 0}}, {"btnBuy", {false, 0}}}});
    gate.onStatus = [this](const AdStatus& s) {
      reports.push_back(std::string(s.rewarded ? "rw " : "fa ") + s.placement + (s.shown ? " true" : " false"));
    };
    gate.onNoAd = [this] { ++noAd; };
    for (int i = 0; i < 4; ++i) stock.Put(AdFormat::Interstitial, "fa" + std::to_string(i));
    stock.Put(AdFormat::Rewarded, "rw");
  }
  // A forced ad at `game` seconds of game time, shown and closed.
  Verdict ShowForced(const std::string& placement, double game, int mission = 20) {
    const Verdict v = gate.RequestForced(placement, mission, game, game);
    gate.Update(game + 1, game + kLeadInSeconds);
    display.Send(DisplayEvent::Closed);
    return v;
  }
};

TEST(PlacementGate, ForcedAdsObeyTheMissionGateTheTableAndTheCooldownAcrossPlacements) {
  struct Case {
    const char* name;
    std::string placement;
    int mission;
    double at;  // game time of the request
    Verdict want;
  } cases[] = {
      {"mission 13", "closeSetting", 13, 100, Verdict::MissionGate},
      {"mission 14", "closeSetting", 14, 100, Verdict::LeadIn},
      {"no mission chain", "closeSetting", -1, 100, Verdict::LeadIn},
      {"not in the table", "closeShop", 20, 100, Verdict::NotInTable},
      {"names are exact", "btnsell", 20, 100, Verdict::NotInTable},
      {"switched off", "btnBuy", 20, 100, Verdict::SwitchedOff},
      {"the run starts at 0", "btnSell", 20, 29, Verdict::CoolingDown},
      {"30 s after the start", "btnSell", 20, 30, Verdict::LeadIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    EXPECT_EQ(f.gate.RequestForced(c.placement, c.mission, c.at, c.at), c.want);
    EXPECT_EQ(f.gate.covering(), c.want == Verdict::LeadIn);
  }
  // A forced ad at closeSetting 20 s ago cools btnSell (30 s) down.
  Fixture f;
  ASSERT_EQ(f.ShowForced("closeSetting", 100), Verdict::LeadIn);
  EXPECT_DOUBLE_EQ(f.gate.lastForcedAt(), 101);  // counted from the show, after the lead-in
  EXPECT_EQ(f.gate.RequestForced("btnSell", 20, 121, 121), Verdict::CoolingDown);
  EXPECT_EQ(f.gate.RequestForced("btnSell", 20, 131, 131), Verdict::LeadIn);
  // Rewarded ads know neither gate nor cooldown.
  Fixture r;
  EXPECT_EQ(r.gate.RequestRewarded("rwRevive", [] {}, 0), Verdict::LeadIn);
}

TEST(PlacementGate, ALeadInCoversTheScreenForOneSecondThenTheAdIsShownAndReported) {
  Fixture f;
  ASSERT_EQ(f.gate.RequestForced("closeSetting", 20, 50, 7), Verdict::LeadIn);
  // Two requests in the same second: the second is turned away; one ad reaches the router.
  EXPECT_EQ(f.gate.RequestForced("closeSetting", 20, 50.5, 7.5), Verdict::Busy);
  f.gate.Update(50.9, 7.99);
  EXPECT_TRUE(f.display.shown.empty());
  f.gate.Update(51, 8);  // unscaled time decides, whatever the game clock did
  EXPECT_EQ(f.display.shown, (std::vector<std::string>{"fa0"}));
  EXPECT_FALSE(f.gate.covering());
  EXPECT_EQ(f.gate.RequestForced("closeSetting", 20, 52, 9), Verdict::Busy);  // the ad is still up
  f.display.Send(DisplayEvent::Closed);
  EXPECT_EQ(f.reports, (std::vector<std::string>{"fa closeSetting true"}));
}

TEST(PlacementGate, NoAdReadyOrAnAdGoneDuringTheLeadInIsReportedAsAFailureAndGrantsNothing) {
  // Nothing ready: reported; a rewarded request also pops the notice.
  Fixture f;
  f.stock.ads.clear();
  EXPECT_EQ(f.gate.RequestForced("closeSetting", 20, 10, 10), Verdict::NoAdReady);
  EXPECT_EQ(f.gate.RequestRewarded("rwSoda", [] {}, 10), Verdict::NoAdReady);
  EXPECT_EQ(f.reports, (std::vector<std::string>{"fa closeSetting false", "rw rwSoda false"}));
  EXPECT_EQ(f.noAd, 1);

  // Gone during the lead-in: a failure, not a success, and no cooldown starts.
  Fixture g;
  int rewards = 0;
  ASSERT_EQ(g.gate.RequestRewarded("rwCheese", [&] { ++rewards; }, 0), Verdict::LeadIn);
  ASSERT_EQ(g.gate.RequestForced("closeSetting", 20, 0, 0), Verdict::Busy);
  g.stock.ads.clear();
  g.gate.Update(1, 1);
  g.router.Update(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(g.noAd, 1);
  ASSERT_EQ(g.gate.RequestForced("btnSell", 20, 40, 2), Verdict::NoAdReady);
  g.stock.Put(AdFormat::Interstitial, "late");
  ASSERT_EQ(g.gate.RequestForced("btnSell", 20, 40, 2), Verdict::LeadIn);
  g.stock.ads.clear();
  g.gate.Update(41, 3);
  EXPECT_DOUBLE_EQ(g.gate.lastForcedAt(), 0);
  EXPECT_EQ(g.reports, (std::vector<std::string>{"rw rwCheese false", "fa btnSell false", "fa btnSell false"}));

  // An empty table: no forced ad anywhere, rewarded ads still work.
  Fixture e;
  e.gate.SetTable({});
  EXPECT_EQ(e.gate.RequestForced("btnSell", 20, 100, 100), Verdict::NotInTable);
  EXPECT_FALSE(e.gate.table().bannerOnStart);
  ASSERT_EQ(e.gate.RequestRewarded("rwMoney", [&] { ++rewards; }, 0), Verdict::LeadIn);
  e.gate.Update(0, 1);
  e.display.Send(DisplayEvent::Reward);
  e.display.Send(DisplayEvent::Closed);
  e.router.Update(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(e.reports, (std::vector<std::string>{"rw rwMoney true"}));
}

}  // namespace
}  // namespace services::ads
