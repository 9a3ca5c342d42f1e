#include "services/ads/FloorLadder.h"
#include "services/ads/FloorThenSecond.h"
#include "tests/services/ads/FakeNetwork.h"

namespace services::ads {
namespace {

using testing::FakeNetwork;
using Units = std::vector<std::string>;

FloorTiers Tiers() { return {{{"t9", 9}, {"t2", 2}, {"t5", 5}, {"off", -1}}, "hi", "me"}; }

TEST(FloorLadder, WalksFromTheHighestFloorDownThenTheFallbacksThenPausesAndStartsAgain) {
  FakeNetwork net;
  FloorLadder l(&net, AdFormat::Interstitial);
  l.Configure(Tiers(), 2, 30);
  l.Start(0);
  double t = 0;
  // Each failure waits the load delay before the next unit.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(net.Fail());
    l.Update(t += 1.9);
    EXPECT_EQ(net.pending.size(), 0u);
    l.Update(t += 0.1);
  }
  // The switched-off tier is passed over; after the last fallback: the reload pause.
  EXPECT_EQ(net.units(), (Units{"t9", "t5", "t2", "hi", "me"}));
  EXPECT_TRUE(l.waiting());
  l.Update(t += 29.9);
  EXPECT_EQ(net.loads.size(), 5u);
  l.Update(t += 0.1);
  ASSERT_EQ(net.loads.size(), 6u);
  EXPECT_EQ(net.loads.back().unit, "t9");
  EXPECT_DOUBLE_EQ(net.loads.back().floor, 9);
  EXPECT_DOUBLE_EQ(net.loads[3].floor, 0);  // the fallbacks carry no floor
}

TEST(FloorLadder, AFilledTierIsKeptUntilShownAndTheNextWalkStartsAtTheTop) {
  FakeNetwork net;
  FloorLadder l(&net, AdFormat::Rewarded);
  l.Configure(Tiers(), 0, 10);
  l.Start(0);
  net.Fail();
  l.Update(0.016);  // a load delay of 0: the next frame
  net.Fail();
  l.Update(0.032);
  ASSERT_TRUE(net.Fill(2.1));  // the third tier
  ASSERT_NE(l.ready(), nullptr);
  EXPECT_EQ(l.ready()->unit, "t2");
  l.Update(100);
  EXPECT_EQ(net.loads.size(), 3u);  // nothing more while an ad is kept
  EXPECT_TRUE(l.Take());
  l.ShowEnded();
  EXPECT_EQ(net.loads.back().unit, "t9");
}

TEST(FloorLadder, UnitsWithoutAnIdAreNeverRequested) {
  FakeNetwork net;
  FloorLadder l(&net, AdFormat::Interstitial);
  l.Configure({{}, "", "me"}, 1, 5);  // an empty list and only the medium fallback
  l.Start(0);
  EXPECT_EQ(net.units(), (Units{"me"}));
  net.Fail();
  l.Update(1);
  EXPECT_TRUE(l.waiting());
  l.Update(6);
  EXPECT_EQ(net.units(), (Units{"me", "me"}));

  FakeNetwork none;
  FloorLadder empty(&none, AdFormat::Interstitial);
  empty.Configure({{{"", 3}}, "", ""}, 1, 5);
  empty.Start(0);
  empty.Update(100);
  EXPECT_TRUE(none.loads.empty());
}

TEST(FloorThenSecond, TheFloorLadderIsAskedFirstAndTheSecondNetworkServesTheRest) {
  FakeNetwork first, second;
  second.name = "second";
  FloorThenSecond s(&first, &second);
  s.Configure({{"s-fa", "s-rw", "s-bn", "s-open"}, Tiers(), {}, 1, 5}, 0);
  EXPECT_EQ(first.units(), (Units{"t9"}));  // no rewarded tiers: the ladder stays quiet
  while (second.Fill(1.0)) {}
  EXPECT_TRUE(s.Ready(AdFormat::Rewarded));
  EXPECT_TRUE(s.Ready(AdFormat::AppOpen));
  EXPECT_EQ(s.Take(AdFormat::Interstitial)->ad.network, "second");
  first.Fill(9);
  EXPECT_TRUE(s.Ready(AdFormat::Interstitial));
  std::optional<Pick> p = s.Take(AdFormat::Interstitial);
  EXPECT_EQ(p->ad.network, "fake");
  p->ended();
  EXPECT_EQ(first.loads.back().unit, "t9");
}

}  // namespace
}  // namespace services::ads
