// The native overlay's loads: the walk through the units, the pause after empty walks, and the
// replacement of an old overlay.
#include "services/ads/NativeLoader.h"
#include "tests/services/ads/FakeNetwork.h"

#include <gtest/gtest.h>

namespace services::ads {
namespace {

using testing::FakeNetwork;

// Answers the pending load with a native ad (a title and a picture).
void FillNative(FakeNetwork& net) {
  ASSERT_FALSE(net.pending.empty());
  // The request leaves the queue before its completion runs, so a load started from inside the
  // completion would not be mixed up with it.
  auto p = std::move(net.pending.front());
  net.pending.pop_front();
  Ad ad;
  ad.unit = p.request.unit;
  ad.cpm = 1;
  ad.creative = {"house:creative/cups", "Find the ball", 0, 0};
  p.done(LoadOutcome{std::move(ad), {}});
}

TEST(NativeLoader, WalksTheUnitsUntilOneFillsAndPausesAfterMoreThanThreeEmptyWalks) {
  FakeNetwork net;
  NativeLoader loader(&net);
  loader.Configure(NativeSettings{true, 30, {"a", "b"}});
  EXPECT_FALSE(loader.Check(0)) << "none loaded yet: asks for one";
  // Two units and eight failures make four walks. The loader asks for the next unit inside the
  // failure itself, so each round finds a load pending without an Update in between. Rounds 0, 3
  // and 6 fail with a timeout, the others with a no-fill.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(net.Fail(i % 3 ? "no bid" : "timeout")) << i;
  EXPECT_EQ(net.units(), (std::vector<std::string>{"a", "b", "a", "b", "a", "b", "a", "b"}))
      << "a failure moves the walk on as a no-fill does";
  EXPECT_TRUE(loader.pausing()) << "four empty walks";
  EXPECT_TRUE(net.pending.empty());
  // The pause counts from 0, the last time the loader was given: still on at 179 s, over at 180.5
  // s.
  loader.Update(179);
  loader.Check(179);
  EXPECT_TRUE(net.pending.empty()) << "nothing during the pause";
  loader.Update(180.5);
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(net.pending.front().request.unit, "a");
  EXPECT_TRUE(net.pending.front().request.native);
  // The first unit fails and the second fills. The fill puts both the index and the count of empty
  // walks back to zero.
  net.Fail();
  FillNative(net);
  EXPECT_TRUE(loader.Check(181));
  EXPECT_EQ(loader.ad()->unit, "b");
  EXPECT_EQ(loader.index(), 0);
  EXPECT_EQ(loader.walks(), 0);
}

TEST(NativeLoader, NothingIsAskedWithoutSettingsOrUnitsOrWhileSwitchedOff) {
  struct Case {
    const char* name;
    std::optional<NativeSettings> settings;
  } cases[] = {{"no settings", std::nullopt},
               {"empty unit list", NativeSettings{true, 30, {}}},
               {"switched off", NativeSettings{false, 30, {"a"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNetwork net;
    NativeLoader loader(&net);
    loader.Configure(c.settings);
    EXPECT_FALSE(loader.Check(0));
    EXPECT_TRUE(net.loads.empty());
    EXPECT_FALSE(loader.loading()) << "a unit that is not there leaves no load behind";
  }
}

TEST(NativeLoader, AnOverlayIsReplacedOnlyOnceItIsTimeDestroyOld) {
  FakeNetwork net;
  NativeLoader loader(&net);
  loader.Configure(NativeSettings{true, 30, {"a", "b"}});
  // A fill carries no time of its own, so the overlay's age runs from this 5.
  loader.Check(5);
  net.Fail();
  FillNative(net);  // from "b", at 5 s
  EXPECT_FALSE(loader.ReplaceIfOld(15)) << "10 s old";
  EXPECT_TRUE(loader.ad());
  // 35 - 5 is exactly the 30 s of the settings, which is enough: the old ad is dropped and a new
  // load starts in the same call.
  EXPECT_TRUE(loader.ReplaceIfOld(35));
  EXPECT_FALSE(loader.ad());
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(net.pending.front().request.unit, "a") << "the walk starts from the first unit again";
  // 80 s is far past the limit, but there is no overlay to replace until the pending load is
  // answered.
  EXPECT_FALSE(loader.ReplaceIfOld(80)) << "a load under way";
}

}  // namespace
}  // namespace services::ads
