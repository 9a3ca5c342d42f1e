// The first network's banner view: only its first request opens large, failed loads come back
// after the doubling delay as plain banners, and the router serves banners from it only while
// "banner_type" says so.
#include "services/ads/AdRouter.h"
#include "services/ads/FirstBanner.h"
#include "tests/services/ads/FakeNetwork.h"
#include "tests/services/ads/FakeStock.h"

#include <gtest/gtest.h>

namespace services::ads {
namespace {

using testing::FakeDisplay;
using testing::FakeNetwork;
using testing::FakeStock;

TEST(FirstBanner, OnlyTheFirstLoadIsCollapsibleAndFailuresRetryAfterADoublingDelay) {
  struct Case {
    const char* name;
    // How many loads fail before one is filled; every failure leads to one more load.
    int failuresFirst;
    bool shownCollapsible;
  } cases[] = {{"filled at once", 0, true}, {"filled after two failures", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNetwork net;
    FirstBanner view(&net);
    EXPECT_FALSE(view.Ready(AdFormat::Banner));
    view.Start("bn", /*collapsible=*/true, 0);
    // Start asks for the first load itself, without waiting for an Update.
    ASSERT_EQ(net.loads.size(), 1u);
    double t = 0;
    std::vector<double> retries;
    for (int n = 0; n < c.failuresFirst; ++n) {
      net.Fail("timeout");
      // Counted after the failure, so the loop below measures the time until the retry. It moves
      // in half seconds and gives up at 100 if none comes.
      const std::size_t before = net.loads.size();
      while (net.loads.size() == before && t < 100) view.Update(t += 0.5);
      retries.push_back(t);
    }
    if (c.failuresFirst == 2) {
      // The first failure is at 0 and retries at 2; the second is at 2 and waits 4, which gives 6.
      EXPECT_EQ(retries, (std::vector<double>{2, 6})) << "2 s, then 4 s more";
    }
    net.Fill(0.6);
    ASSERT_TRUE(view.Ready(AdFormat::Banner));
    std::optional<Pick> pick = view.Take(AdFormat::Banner);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->ad.collapsible, c.shownCollapsible) << "a retry asks for a plain banner";
    EXPECT_EQ(view.failures(), 0);
    pick->ended();
    // With two failures there are the first load, two retries and this reload: 2 + 2 = 4.
    ASSERT_EQ(net.loads.size(), static_cast<std::size_t>(c.failuresFirst) + 2) << "the next one loads after the show";
    net.Fill(0.6);
    EXPECT_FALSE(view.Take(AdFormat::Banner)->ad.collapsible) << "the reload after a show is plain";
  }
}

TEST(FirstBanner, ABannerViewNeverStartedOrWithoutAUnitServesNothing) {
  FakeNetwork net;
  // Both views share one network, so its empty load list speaks for both. The 200 seconds of
  // updates leave ample time for a stray retry.
  FirstBanner never(&net), empty(&net);
  empty.Start("", true, 0);
  for (double t = 0; t < 200; t += 1) never.Update(t), empty.Update(t);
  EXPECT_TRUE(net.loads.empty());
  EXPECT_FALSE(never.Take(AdFormat::Banner));
  EXPECT_FALSE(empty.Ready(AdFormat::Banner));
}

TEST(FirstBanner, TheRouterTakesBannersFromTheViewOnlyWhileItIsSetAndTheSetServesBanners) {
  FakeNetwork net;
  FirstBanner view(&net);
  view.Start("first_bn", false, 0);
  net.Fill(1);
  FakeStock stock;
  FakeDisplay display;
  AdRouter router(&display);
  // Once set, the view wins over the stock in sets 0, 1 and 2. Set 5 serves no banner even with
  // the view ready.
  struct Case {
    int set;
    bool fromView;
    const char* expect;  // the unit shown, "" for none
  } cases[] = {{1, false, "second_bn"}, {1, true, "first_bn"}, {2, true, "first_bn"}, {0, true, "first_bn"}, {5, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.set) + (c.fromView ? " from the view" : " from the set"));
    // A case that showed the view's banner leaves it empty with its reload still unanswered, and
    // this fills that reload. After the first case the view is still full, since that banner came
    // from the stock.
    if (!view.Ready(AdFormat::Banner)) net.Fill(1);
    // Cases served by the view leave the stock's banner untouched, so it is cleared to start each
    // case with exactly one.
    stock.ads[AdFormat::Banner].clear();
    stock.Put(AdFormat::Banner, "second_bn");
    router.Configure(c.set, &stock, &stock);
    router.SetFirstBanner(c.fromView ? &view : nullptr);
    display.shown.clear();
    EXPECT_EQ(router.ShowBanner(), *c.expect != 0);
    EXPECT_EQ(display.shown, *c.expect ? std::vector<std::string>{c.expect} : std::vector<std::string>{});
    // Ends the show, which makes the view ask for the reload that the next case fills.
    router.HideBanner();
    EXPECT_FALSE(router.bannerShowing());
  }
}

}  // namespace
}  // namespace services::ads
