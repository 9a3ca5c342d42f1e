// The banner strip and the native overlay in the game: the placement table's banner switch,
// HideBanner, full-screen ads that put both out of sight and back (one impression each), the
// collapsible banner that opens large and collapses, the HUD's controls kept clear of the strip
// at both window sizes, and the overlay standing aside under the game's panels and replaced
// once it is TimeDestroy old.
#include "engine/core/Runtime.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "services/BannerView.h"
#include "services/NativeOverlay.h"
#include "services/config/RemoteConfigController.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using testing_support::SceneHarness;

// The two tables differ only in IsShow, so a different outcome between them comes from that switch
// alone.
constexpr const char* kBannerOn = R"({"ConfigBanner": {"IsShow": true, "TimeShow": 0}})";
constexpr const char* kBannerOff = R"({"ConfigBanner": {"IsShow": false, "TimeShow": 0}})";

// Finds the scene's ad objects by type and dereferences them at once, so build it only after the
// scene has started. It holds references into that scene and gives the manager the address of its
// own recorder. A copy would leave the manager reporting to the first object's recorder.
struct Ads {
  explicit Ads(SceneHarness& h)
      : manager(*h.scene().FindObjectOfType<services::AdsManager>()),
        view(*h.scene().FindObjectOfType<services::AdView>()),
        banner(*h.scene().FindObjectOfType<services::BannerView>()),
        overlay(*h.scene().FindObjectOfType<services::NativeOverlay>()) {
    manager.analytics = &analytics;
  }
  int Impressions(const std::string& format) const {
    return static_cast<int>(std::count(analytics.impressionFormats.begin(), analytics.impressionFormats.end(), format));
  }
  // A rewarded ad through its lead-in, watched to the end and closed; `during` runs while it is up.
  void WatchRewarded(SceneHarness& h, const std::function<void()>& during) {
    // A failed ASSERT in this helper returns from the helper alone; the calling test goes on with
    // its next line.
    ASSERT_TRUE(h.StepUntil([&] { return manager.router().RewardedReady(); }, 10));
    manager.ShowRewaredAds("rwMoney", [] {});
    // At 0.3 s the request is still in its lead-in, and by 1.3 s the ad itself must be up. Running
    // the check at both moments catches a banner that hides only when the ad appears.
    h.StepSeconds(0.3);
    during();  // the lead-in
    h.StepSeconds(1);
    ASSERT_TRUE(view.showing());
    during();
    // The extra tenth of a second carries the ad past its full length before Close, so this is a
    // watched ad and not one closed early.
    h.StepSeconds(services::kRewardedAdSeconds + 0.1);
    view.Close();
    h.Step(2);
  }
  testing_support::RecordingAnalytics analytics;
  services::AdsManager& manager;
  services::AdView& view;
  services::BannerView& banner;
  services::NativeOverlay& overlay;
};

TEST(BannerInGame, TheTableShowsTheFirstBannerAndAFullScreenAdHidesItWithoutASecondImpression) {
  // An empty table string means InitDataStructAds is not called, which leaves the manager on its
  // built-in table, and that one shows no banner either.
  struct Case {
    const char* table;
    bool shown;
  } cases[] = {{kBannerOn, true}, {kBannerOff, false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.table ? c.table : "the built-in table");
    SceneHarness h;
    Ads ads(h);
    if (*c.table) ads.manager.InitDataStructAds(c.table);
    // Nothing is loaded yet, so the request has to be remembered until a banner arrives; the wait
    // below gives it up to 3 seconds.
    ads.manager.ShowFirstBanner();  // what the game's start asks, before any banner has loaded
    // In the two cases without a banner the wait runs to its limit, so a banner that came late
    // would also fail here.
    EXPECT_EQ(h.StepUntil([&] { return ads.banner.visible(); }, 3), c.shown);
    if (!c.shown) {
      EXPECT_EQ(ads.manager.counts().banner, 0);
      continue;
    }
    EXPECT_EQ(ads.banner.unit(), "house_banner") << "the second network's banner unit";
    EXPECT_FALSE(ads.banner.expanded()) << "the second network's banner is a plain strip";
    ads.WatchRewarded(h, [&] { EXPECT_FALSE(ads.banner.visible()) << "out of sight under the full-screen ad"; });
    EXPECT_TRUE(ads.banner.visible()) << "back after it";
    h.StepSeconds(1);
    ads.manager.TryShowFirstBanner();  // asked again while it shows: the same banner stays
    h.Step(2);
    // Presenting the banner anew after the full-screen ad, or for the repeated request, would make
    // this 2.
    EXPECT_EQ(ads.manager.counts().banner, 1);
    EXPECT_EQ(ads.Impressions("banner"), 1) << "one banner, one impression";
    // Unlike the full-screen ad, which only covers the banner for a while, this ends the show: the
    // router forgets it, and the next request brings a new banner that counts as the second.
    ads.manager.HideBanner();
    h.Step(2);
    EXPECT_FALSE(ads.banner.visible());
    EXPECT_FALSE(ads.manager.router().bannerShowing());
    ads.manager.ShowFirstBanner();
    EXPECT_TRUE(h.StepUntil([&] { return ads.banner.visible(); }, 3)) << "a new banner after the next load";
    EXPECT_EQ(ads.manager.counts().banner, 2);
  }
}

// The game's own start asks for the banner; the remote keys say where it comes from and how.
TEST(BannerInGame, BannerTypeAndCollabChooseTheSourceAndWhetherItOpensLarge) {
  // Type 0 takes the second network's strip and type 1 the first network's banner, which opens
  // large unless collab is 1. Type 2 gives no banner although the placement table has it switched
  // on.
  struct Case {
    int type, collab;
    const char* unit;  // "" for no banner
    bool large;
  } cases[] = {{0, 0, "house_banner", false}, {1, 0, "house_bn_first", true}, {1, 1, "house_bn_first", false},
               {2, 0, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("banner_type " + std::to_string(c.type) + ", banner_collab " + std::to_string(c.collab));
    // The false holds the scene back until Start, so that beforeScene can be set first. The remote
    // values must be in place before the game's own start asks for its banner.
    SceneHarness h({}, false);
    h.beforeScene = [&](engine::Runtime& rt) {
      auto* remote = rt.persistentScene().CreateObject("RemoteConfigController")->AddComponent<services::config::RemoteConfigController>();
      nlohmann::json values = {{"banner_type", c.type}, {"banner_collab", c.collab}};
      values["dataAdsConfig"] = nlohmann::json::parse(kBannerOn);
      remote->SetDefaults(values);
    };
    h.Start();
    Ads ads(h);
    const bool shown = h.StepUntil([&] { return ads.banner.visible(); }, 4);
    // An empty unit begins with the terminating zero, so this expects a banner exactly when the
    // case names a unit.
    EXPECT_EQ(shown, *c.unit != 0);
    if (!shown) continue;
    EXPECT_EQ(ads.banner.unit(), c.unit);
    EXPECT_EQ(ads.banner.expanded(), c.large);
    // Half a second past the expanded time. For the plain banners this only confirms that they
    // stay a strip.
    h.StepSeconds(services::kBannerExpandedSeconds + 0.5);
    EXPECT_FALSE(ads.banner.expanded()) << "collapsed to its strip";
    // Hiding and asking again forces a second load, which must come up plain even in the case
    // whose first banner opened large.
    ads.manager.HideBanner();
    ads.manager.ShowFirstBanner();
    ASSERT_TRUE(h.StepUntil([&] { return ads.banner.visible(); }, 4));
    EXPECT_FALSE(ads.banner.expanded()) << "only the view's first banner opens large";
  }
}

TEST(BannerInGame, ACollapsibleBannerOpensLargeThenCollapsesByItselfOrAtItsControl) {
  for (bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "the collapse control" : "by itself");
    SceneHarness h;
    Ads ads(h);
    // The ad is built by hand and given straight to the view, so neither the manager nor the
    // router takes part and the view's events arrive in the test's own lambda.
    services::ads::Ad ad;
    ad.format = services::ads::AdFormat::Banner;
    ad.unit = "first_bn";
    ad.creative = {"house:creative/cups", "Find the ball", 0, 0};
    ad.collapsible = true;
    int impressions = 0;
    // The comparison adds 1 for an impression and 0 for any other event.
    ads.banner.Present(ad, [&](services::ads::DisplayEvent e) { impressions += e == services::ads::DisplayEvent::Impression; });
    h.Step(2);
    ASSERT_TRUE(ads.banner.expanded());
    auto* large = h.rt().persistentScene().Find("AdBannerLarge");
    if (!large) large = h.scene().Find("AdBannerLarge");
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->activeInHierarchy());
    if (tap) {
      h.StepSeconds(1);
      auto* control = h.scene().Find("adBannerCollapse");
      ASSERT_NE(control, nullptr);
      // The press and the release go to the same point under the same finger id, with a step
      // between them so that each is handled in its own frame.
      const glm::vec2 at = control->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
      h.systems().input.InjectFingerDown(3, at);
      h.Step();
      h.systems().input.InjectFingerUp(3, at);
      h.Step(2);
      EXPECT_FALSE(ads.banner.expanded());
    } else {
      // The two waits bracket the limit: still large half a second before it, collapsed half a
      // second after it.
      h.StepSeconds(services::kBannerExpandedSeconds - 0.5);
      EXPECT_TRUE(ads.banner.expanded());
      h.StepSeconds(1);
      EXPECT_FALSE(ads.banner.expanded());
    }
    // Collapsing switches the large panel off while the banner itself goes on showing, and that
    // change of size must not count as another impression.
    EXPECT_FALSE(large->activeInHierarchy());
    EXPECT_TRUE(ads.banner.visible()) << "collapsed to its strip";
    EXPECT_EQ(impressions, 1);
  }
}

// Starts at the object itself and climbs its parents, so a dialog's own root counts as inside the
// dialog, as does anything nested below it at whatever depth.
bool InDialog(const engine::GameObject& o) {
  for (const engine::GameObject* g = &o; g; g = g->parent())
    if (g->GetComponent<engine::ui::ModalPanel>()) return true;
  return false;
}

// Every HUD control (anything that takes a finger) keeps out of what the banner covers while it
// shows, the strip or a collapsible banner's large panel.
TEST(BannerInGame, NoHudControlIsUnderTheBannerAtEitherWindowSize) {
  for (bool large : {false, true})
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(640, 360)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + (large ? ", opened large" : ", the strip"));
    SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 16); });
    Ads ads(h);
    // The size is set before the banner is presented, so the strip is laid out for this window.
    h.systems().input.InjectScreenSize(screen);
    if (large) {
      services::ads::Ad ad;
      ad.format = services::ads::AdFormat::Banner;
      ad.creative = {"house:creative/cups", "Find the ball", 0, 0};
      ad.collapsible = true;
      ads.banner.Present(ad, [](services::ads::DisplayEvent) {});
      h.Step(2);
      ASSERT_TRUE(ads.banner.expanded());
    } else {
      ads.manager.InitDataStructAds(kBannerOn);
      ads.manager.ShowFirstBanner();
      ASSERT_TRUE(h.StepUntil([&] { return ads.banner.visible(); }, 3));
      const engine::ui::Rect strip = ads.banner.strip()->GetComponent<engine::ui::RectWidget>()->ScreenRect();
      // The strip scales with the window's width: at 640 the factor is 640 / 1280 = 0.5, half of
      // each constant. Screen y grows downwards, so a max.y equal to the window's height puts the
      // strip on the bottom edge.
      EXPECT_EQ(strip.size(), glm::vec2(services::kBannerWidth, services::kBannerHeight) * (screen.x / 1280));
      EXPECT_EQ(strip.max.y, screen.y);
    }
    // Kept by value, because the last check still needs the covered area after the banner is
    // hidden.
    const engine::ui::Rect banner = ads.banner.covers();
    int controls = 0;
    for (auto& o : h.scene().objects()) {
      auto* r = o->GetComponent<engine::ui::RectWidget>();
      // The banner's own; and under the large panel no dialog's (a dialog collapses it).
      if (engine::ui::CanvasOf(*o) == engine::ui::CanvasOf(*ads.banner.strip())) continue;
      // Dialog controls are left out only for the large panel; under the strip they must keep
      // clear like the rest.
      if (large && InDialog(*o)) continue;
      const bool control = std::any_of(o->components().begin(), o->components().end(), [](auto& c) {
        return dynamic_cast<engine::ui::IPointerHandler*>(c.get()) != nullptr;
      });
      if (!r || !control) continue;
      ++controls;
      const engine::ui::Rect c = r->ScreenRect();
      // The comparisons are strict, so a control whose edge just touches the banner's does not
      // overlap it.
      const bool overlaps = c.min.x < banner.max.x && c.max.x > banner.min.x && c.min.y < banner.max.y && c.max.y > banner.min.y;
      EXPECT_FALSE(overlaps) << o->name << " at " << c.min.x << "," << c.min.y << " - " << c.max.x << "," << c.max.y;
    }
    // Guards against an empty pass: if the filters above dropped nearly everything, the loop would
    // prove nothing. The bound is lower for the large panel because dialog controls were skipped.
    EXPECT_GT(controls, large ? 10 : 20);
    auto* bar = h.scene().Find("PanelMission")->GetComponent<engine::ui::RectWidget>();
    EXPECT_LE(bar->ScreenRect().max.y, banner.min.y) << "the lesson bar stands on the banner";
    if (large) {
      // Opening the dialog collapses the banner without ending it, so it must still be visible as
      // a strip.
      h.Tap("upgradesButton");
      EXPECT_FALSE(ads.banner.expanded()) << "the upgrades dialog needs the room";
      EXPECT_TRUE(ads.banner.visible());
      h.Tap("closeUpgrades");
    }
    ads.banner.Hide();
    h.Step(2);
    // Shows that the bar really moved for the banner; a bar that always rested higher up would
    // have passed the earlier check too.
    EXPECT_GT(bar->ScreenRect().max.y, banner.min.y) << "and goes back down when it is gone";
  }
}

TEST(NativeOverlayInGame, StandsAsideUnderPanelsAndFullScreenAdsAndIsReplacedWhenOld) {
  SceneHarness h;
  Ads ads(h);
  h.Step();
  ASSERT_NE(ads.overlay.loader, nullptr);
  // The built-in configuration has no native overlay, so the test supplies one that is on, lives
  // 30 seconds and has a single unit.
  ads.overlay.loader->Configure(services::NativeOverlay::Checked({true, 30, {"house_native"}}));
  ASSERT_TRUE(h.StepUntil([&] { return ads.overlay.visible(); }, 2));
  EXPECT_FALSE(ads.overlay.title().empty()) << "the native answer's title";
  // The load time identifies the overlay: an unchanged value later means the same one came back, a
  // changed value means a replacement.
  const double loadedAt = ads.overlay.loader->loadedAt();
  auto* hud = game::UIManager::instance;
  hud->ShowSell(40);
  h.Step(2);
  EXPECT_FALSE(ads.overlay.visible()) << "the sale panel is open";
  hud->HideSell();
  h.Step(2);
  EXPECT_TRUE(ads.overlay.visible());
  h.Tap("settingsButton");
  EXPECT_FALSE(ads.overlay.visible()) << "the settings panel is open";
  h.Tap("closeSettings");
  EXPECT_TRUE(ads.overlay.visible());
  ads.WatchRewarded(h, [&] { EXPECT_FALSE(ads.overlay.visible()); });
  EXPECT_TRUE(ads.overlay.visible());
  EXPECT_EQ(ads.overlay.loader->loadedAt(), loadedAt) << "the same overlay comes back";
  // Two panels and a full-screen ad have hidden the overlay by now, yet it still counts as one
  // show with one impression.
  EXPECT_EQ(ads.manager.counts().native, 1);
  EXPECT_EQ(ads.Impressions("native"), 1);
  // The limit of 40 leaves room for the 30 second lifetime and the new load.
  ASSERT_TRUE(h.StepUntil([&] { return ads.overlay.loader->loadedAt() != loadedAt; }, 40));
  EXPECT_GE(ads.overlay.loader->loadedAt() - loadedAt, 30) << "replaced once TimeDestroy old, in game time";
  h.Step(2);
  EXPECT_TRUE(ads.overlay.visible());
  EXPECT_EQ(ads.manager.counts().native, 2);
}

TEST(NativeOverlayInGame, ATimeDestroyBelowTheMinimumIsRaisedAndOffStaysOff) {
  // A lifetime of 0 is raised to the minimum, while 45 passes through unchanged.
  EXPECT_EQ(services::NativeOverlay::Checked({true, 0, {"u"}}).timeDestroy, services::kMinNativeSeconds);
  EXPECT_EQ(services::NativeOverlay::Checked({true, 45, {"u"}}).timeDestroy, 45);
  SceneHarness h;
  Ads ads(h);
  // The same 2 seconds in which the configured overlay must appear in the test above.
  h.StepSeconds(2);
  EXPECT_FALSE(ads.overlay.visible()) << "the built-in configuration has no native overlay";
  EXPECT_EQ(ads.manager.counts().native, 0);
}

}  // namespace
