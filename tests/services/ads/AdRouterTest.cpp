/*
 * Runs the ad router without a scene or a network. Ads are put into fake stocks, the router takes
 * one and presents it on a fake display, and the test then sends that display's events by hand.
 * What the fakes record (units shown, notices, ended shows) and the callers' callbacks tell how
 * the router reacted. An earned reward is handed over in Update, so a test has to call it before
 * counting rewards.
 */
#include "services/ads/AdRouter.h"
#include "tests/services/ads/FakeStock.h"

namespace services::ads {
namespace {

using testing::FakeDisplay;
using testing::FakeStock;

TEST(AdRouter, EachNetworkSetServesWhatItsTableSays) {
  using F = AdFormat;
  using R = Route;
  // Set 2 routes only banners and app-open ads, while set 5 and the -1 of a missing configuration
  // route nothing.
  struct Case {
    int set;
    R fa, rw, banner, open;
  } cases[] = {
      {0, R::SideBySide, R::SideBySide, R::SideBySide, R::SideBySide},
      {1, R::FloorThenSecond, R::FloorThenSecond, R::FloorThenSecond, R::FloorThenSecond},
      {2, R::None, R::None, R::FloorThenSecond, R::FloorThenSecond},
      {5, R::None, R::None, R::None, R::None},
      {-1, R::None, R::None, R::None, R::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(RouteFor(c.set, F::Interstitial), c.fa);
    EXPECT_EQ(RouteFor(c.set, F::Rewarded), c.rw);
    EXPECT_EQ(RouteFor(c.set, F::Banner), c.banner);
    EXPECT_EQ(RouteFor(c.set, F::AppOpen), c.open);
  }
  // Set 5 parsed, yet every check answers false and every show does nothing.
  FakeStock sbs, floor;
  // Both stocks hold an ad of every format, so a refusal below can only come from the routing and
  // not from an empty stock.
  for (FakeStock* s : {&sbs, &floor})
    for (F f : {F::Interstitial, F::Rewarded, F::Banner, F::AppOpen}) s->Put(f, "u");
  FakeDisplay display;
  AdRouter router(&display);
  router.Configure(5, &sbs, &floor);
  int done = 0;
  EXPECT_FALSE(router.InterstitialReady() || router.RewardedReady() || router.BannerReady() || router.AppOpenReady());
  // The callback adds 1 for "not shown" and 10 for "shown", so a total of 1 proves both a single
  // call and its answer.
  EXPECT_FALSE(router.ShowInterstitial([&](bool shown) { done += shown ? 10 : 1; }));
  EXPECT_EQ(done, 1);  // the caller hears at once
  EXPECT_FALSE(router.ShowRewarded([] {}) || router.ShowAppOpen() || router.ShowBanner());
  EXPECT_TRUE(display.shown.empty());
  // Set 2: no full-screen ads, but banner and app-open from the second network's stock.
  router.Configure(2, &sbs, &floor);
  EXPECT_FALSE(router.InterstitialReady());
  EXPECT_TRUE(router.ShowAppOpen());
}

// The display is declared before the router because the router is built with its address. Set 1 is
// served from the second stock passed to Configure, so the first may be null here.
struct Fixture {
  FakeStock stock;
  FakeDisplay display;
  AdRouter router{&display};
  int rewards = 0;
  Fixture() { router.Configure(1, nullptr, &stock); }
};

TEST(AdRouter, HandsTheRewardBackOnceInTheNextUpdateAndNeverForAnAdClosedEarly) {
  Fixture f;
  f.stock.Put(AdFormat::Rewarded, "rw1");
  f.stock.Put(AdFormat::Rewarded, "rw2");
  ASSERT_TRUE(f.router.ShowRewarded([&] { ++f.rewards; }));
  f.display.Send(DisplayEvent::Impression);
  f.display.Send(DisplayEvent::Reward);
  // The second Reward event and the second Update below must both add nothing: one show earns one
  // reward.
  f.display.Send(DisplayEvent::Reward);
  EXPECT_EQ(f.rewards, 0);  // never from inside the ad's own event
  f.display.Send(DisplayEvent::Closed);
  f.router.Update(0);
  f.router.Update(0);
  EXPECT_EQ(f.rewards, 1);
  EXPECT_EQ(f.stock.notices, (std::vector<std::string>{"win rw1", "billing rw1"}));
  EXPECT_EQ(f.stock.ended, (std::vector<std::string>{"rw1"}));

  // Closed before the reward: the callback never runs, not even for a later reward.
  ASSERT_TRUE(f.router.ShowRewarded([&] { f.rewards += 100; }));
  f.display.Send(DisplayEvent::Closed);
  // The fake display keeps its event sink after Closed, so this event does reach the router, which
  // has to drop it because the show is over.
  f.display.Send(DisplayEvent::Reward);  // a late event of the ended show
  f.router.Update(1);
  EXPECT_EQ(f.rewards, 1);
  EXPECT_FALSE(f.router.showing());
}

TEST(AdRouter, OneFullScreenShowAtATimeAndEveryInterstitialCallerHearsOnce) {
  Fixture f;
  f.stock.Put(AdFormat::Interstitial, "fa1");
  f.stock.Put(AdFormat::Interstitial, "fa2");
  f.stock.Put(AdFormat::Rewarded, "rw1");
  std::vector<std::string> heard;
  ASSERT_TRUE(f.router.ShowInterstitial([&](bool shown) { heard.push_back(shown ? "fa1 shown" : "fa1 not"); }));
  // The refused caller is answered inside the call itself, before the first caller has heard
  // anything.
  EXPECT_FALSE(f.router.ShowInterstitial([&](bool shown) { heard.push_back(shown ? "2nd shown" : "2nd not"); }));
  EXPECT_FALSE(f.router.ShowRewarded([&] { ++f.rewards; }));  // also refused while one shows
  EXPECT_EQ(heard, (std::vector<std::string>{"2nd not"}));
  f.display.Send(DisplayEvent::Failed);
  EXPECT_EQ(heard, (std::vector<std::string>{"2nd not", "fa1 not"}));
  EXPECT_EQ(f.stock.ended, (std::vector<std::string>{"fa1"}));  // a failed show reloads too
  // The refused rewarded request left nothing pending: the next one is its own.
  ASSERT_TRUE(f.router.ShowRewarded([&] { ++f.rewards; }));
  f.display.Send(DisplayEvent::Reward);
  f.display.Send(DisplayEvent::Closed);
  f.router.Update(0);
  // Had the refused request's callback been kept, this would be 2.
  EXPECT_EQ(f.rewards, 1);
}

TEST(AdRouter, AnInterstitialServingARewardedRequestEarnsTheRewardWhenItCloses) {
  FakeStock sbs;
  // The stock now hands out an interstitial for a rewarded request and marks the pick as swapped.
  // No Reward event is sent for it, so closing the ad is what earns the reward.
  sbs.forRewardFromInterstitial = true;
  sbs.Put(AdFormat::Interstitial, "fa");
  FakeDisplay display;
  AdRouter router(&display);
  router.Configure(0, &sbs, nullptr);
  int rewards = 0;
  ASSERT_TRUE(router.RewardedReady());
  ASSERT_TRUE(router.ShowRewarded([&] { ++rewards; }));
  router.Update(0);
  EXPECT_EQ(rewards, 0);
  display.Send(DisplayEvent::Closed);
  router.Update(0);
  EXPECT_EQ(rewards, 1);
}

TEST(AdRouter, ABannerShowsOnceUntilHidden) {
  Fixture f;
  f.stock.Put(AdFormat::Banner, "bn1");
  f.stock.Put(AdFormat::Banner, "bn2");
  EXPECT_TRUE(f.router.ShowBanner());
  // Answers true because a banner is already up, without taking bn2 from the stock.
  EXPECT_TRUE(f.router.ShowBanner());
  EXPECT_EQ(f.display.shown, (std::vector<std::string>{"bn1"}));
  // The fake display answers with Closed, which ends bn1's show and frees the router to take bn2.
  f.router.HideBanner();
  EXPECT_FALSE(f.router.bannerShowing());
  EXPECT_EQ(f.stock.ended, (std::vector<std::string>{"bn1"}));
  EXPECT_TRUE(f.router.ShowBanner());
  EXPECT_EQ(f.display.shown.back(), "bn2");
}

}  // namespace
}  // namespace services::ads
