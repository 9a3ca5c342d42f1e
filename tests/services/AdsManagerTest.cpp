// The ad layer in the game: the house ads behind the busted panel's revive, the built-in table
// that keeps forced ads off, the cooldown shared by placements, the ad view holding the game,
// Esc on an ad, and a reward that outlives the scene that asked for it.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "scenes/GameplayScene.h"
#include "scenes/RemoteConfig.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "engine/ui/Ui.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::SceneHarness;

// The cooldown test below finds forced ads refused at mission index 13 and shown at 14, so this
// start sits on the first index that lets them through.
void LateInChain(engine::PrefStore& p) { p.SetInt("IndexMission", 14); }

// Holds references into the harness's current scene, so both objects must exist when it is built
// and it must not be used after that scene goes. The test with the ad layer in the persistent
// scene looks the two up itself.
struct Ads {
  explicit Ads(SceneHarness& h)
      : manager(*h.scene().FindObjectOfType<services::AdsManager>()),
        view(*h.scene().FindObjectOfType<services::AdView>()) {}
  services::AdsManager& manager;
  services::AdView& view;
};

TEST(AdsInGame, TheRewardedReviveGrantsOnlyAtTheAdsEndAndTheAdHoldsTheGame) {
  struct Case {
    const char* name;
    // Counted from the check that the ad is showing, 1.1 s after the revive click, so the ad may
    // already have run a little. The extra 0.1 s puts the second case past the end.
    double closeAfter;  // seconds of the ad watched before the close control
    bool revived;
  } cases[] = {{"closed early", 4, false}, {"watched to the end", services::kRewardedAdSeconds + 0.1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneHarness h(LateInChain);
    h.Step(3);
    Ads ads(h);
    testing_support::RecordingAnalytics analytics;
    ads.manager.analytics = &analytics;
    auto& flow = h.flow();
    ASSERT_TRUE(h.StepUntil([&] { return ads.manager.router().RewardedReady(); }, 10)) << "the house loads one";
    flow.Die(game::ReasonDie::tool);
    flow.OnClickRevive();
    h.StepSeconds(0.5);
    EXPECT_TRUE(ads.manager.covering()) << "the lead-in covers the screen";
    h.StepSeconds(0.6);
    ASSERT_TRUE(ads.view.showing());
    // Both clocks are read only once the ad is up, since the lead-in may still let them run. Exact
    // equality is right afterwards: a clock that stands adds nothing, not even rounding.
    const float clock = flow.uiElapsedTime;
    const double gameTime = h.rt().time.time;
    h.StepSeconds(c.closeAfter);
    EXPECT_EQ(flow.uiElapsedTime, clock) << "the game's clock stands while the ad shows";
    EXPECT_EQ(h.rt().time.time, gameTime);
    EXPECT_EQ(flow.isBusted, !c.revived) << "the reward comes when the ad's time has run, never before";
    EXPECT_TRUE(ads.view.closeOffered()) << "a rewarded ad may always be closed";
    ads.view.Close();
    h.Step(2);
    EXPECT_FALSE(ads.view.showing());
    // The same check as before the close: closing neither grants a revive that was not earned nor
    // takes back one that was.
    EXPECT_EQ(flow.isBusted, !c.revived);
    // Rewards count what was granted, while rewarded counts ads shown: the ad closed early gives 0
    // and 1, and still brings revenue.
    EXPECT_EQ(ads.manager.counts().rewards, c.revived ? 1 : 0);
    EXPECT_EQ(ads.manager.counts().rewarded, 1);
    EXPECT_GT(ads.manager.counts().revenue, 0.0);
    EXPECT_EQ(h.rt().time.timeScale, 1.f) << "the game runs again";
    const auto& calls = analytics.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Ads:rw,rwRevive,True"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RwAdsCount"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AdImpression:openrtb"), calls.end());
  }
}

TEST(AdsInGame, ARewardedRequestBeforeAnyAdLoadedSaysSoAndGrantsNothing) {
  SceneHarness h(LateInChain);
  Ads ads(h);
  testing_support::RecordingAnalytics analytics;
  ads.manager.analytics = &analytics;
  ASSERT_FALSE(ads.manager.router().RewardedReady()) << "no frame has run: nothing is loaded yet";
  bool granted = false;
  ads.manager.ShowRewaredAds("rwMoney", [&] { granted = true; });
  h.StepSeconds(2);
  EXPECT_FALSE(granted);
  EXPECT_FALSE(ads.view.showing());
  auto* notice = game::UIManager::instance->notice;
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_EQ(notice->GetComponentInChildren<engine::ui::Text>()->text, "No ad available");
  // The whole list is compared, so an impression or a rewarded count reported for an ad that never
  // showed would fail here too.
  EXPECT_EQ(analytics.calls, std::vector<std::string>{"Ads:rw,rwMoney,False"});
}

TEST(AdsInGame, TheBuiltInTableKeepsEveryForcedPlacementOffAndRewardedOn) {
  // Mission 20 is past the gate at 14, and an interstitial is loaded before the loop, so neither
  // of these can be what keeps the ads away.
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 20); });
  h.Step(3);
  Ads ads(h);
  const auto& table = ads.manager.gate().table().placements;
  ASSERT_FALSE(table.empty()) << "the built-in table names the placements";
  ASSERT_TRUE(h.StepUntil([&] { return ads.manager.router().InterstitialReady(); }, 10));
  for (const auto& [name, rule] : table) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(rule.isShow);
    ads.manager.ShowForcedAds(name);
    // Longer than the 1.1 s after which the other tests find an ad on screen, so a lead-in still
    // running is not taken for a refusal.
    h.StepSeconds(1.2);
    EXPECT_FALSE(ads.view.showing());
  }
  EXPECT_EQ(ads.manager.counts().interstitial, 0);
  EXPECT_EQ(ads.manager.networkSet(), 1);
  EXPECT_TRUE(h.StepUntil([&] { return ads.manager.router().RewardedReady(); }, 10));
}

TEST(AdsInGame, TheCooldownCountsFromTheLastForcedAdAtAnyPlacementAndTheMissionGateHolds) {
  SceneHarness h(LateInChain);
  h.Step(3);
  Ads ads(h);
  ads.manager.InitDataStructAds(
      R"({"StructAds": {"btnSell": {"IsShow": true, "TimeShow": 30}, "closeSetting": {"IsShow": true, "TimeShow": 0}}})");
  // Asks for a forced ad and returns whether it showed. Waiting for a loaded interstitial first
  // means a false comes from the rules and not from an empty router. An ad that shows is run to
  // its end and closed, leaving the screen clear for the next call.
  auto forced = [&](const char* placement) {
    EXPECT_TRUE(h.StepUntil([&] { return ads.manager.router().InterstitialReady(); }, 70));
    ads.manager.ShowForcedAds(placement);
    h.StepSeconds(1.1);
    const bool shown = ads.view.showing();
    if (shown) {
      EXPECT_FALSE(ads.view.closeOffered()) << "an interstitial's close comes at its end";
      h.StepSeconds(services::kInterstitialAdSeconds);
      EXPECT_TRUE(ads.view.closeOffered());
      ads.view.Close();
    }
    return shown;
  };
  // closeSetting has no cooldown of its own (TimeShow 0), so between this try and the next only
  // the mission index changes.
  game::MissionManager::instance->indexMission = 13;
  EXPECT_FALSE(forced("closeSetting")) << "no forced ad before lesson 14";
  game::MissionManager::instance->indexMission = 14;
  EXPECT_TRUE(forced("closeSetting"));
  h.StepSeconds(20);
  EXPECT_FALSE(forced("btnSell")) << "20 s after an ad at another placement";
  // The refused try took 1.1 s, so at least 20 + 1.1 + 11 = 32.1 s have passed since the last ad,
  // over btnSell's 30. Had the refusal restarted the cooldown, the next try would fail.
  h.StepSeconds(11);
  EXPECT_TRUE(forced("btnSell"));
  EXPECT_EQ(ads.manager.counts().interstitial, 2);
}

// The key is released and frames are run after it, so a second call counts as a new press and not
// as one long hold.
void PressEsc(SceneHarness& h) {
  h.systems().input.InjectKey(engine::input::Key::Escape, true);
  h.Step(2);
  h.systems().input.InjectKey(engine::input::Key::Escape, false);
  h.Step(2);
}

TEST(AdsInGame, EscClosesTheAdOnScreenInsteadOfQuittingTheGame) {
  SceneHarness h(LateInChain);
  h.Step(3);
  Ads ads(h);
  ASSERT_TRUE(h.StepUntil([&] { return ads.manager.router().RewardedReady(); }, 10));
  bool granted = false;
  ads.manager.ShowRewaredAds("rwMoney", [&] { granted = true; });
  h.StepSeconds(1.1);
  ASSERT_TRUE(ads.view.showing());
  PressEsc(h);
  EXPECT_FALSE(ads.view.showing());
  EXPECT_FALSE(h.rt().quitRequested());
  EXPECT_EQ(h.rt().time.timeScale, 1.f) << "the game runs again";
  // Two more frames, so that a reward handed over late would be caught as well.
  h.Step(2);
  EXPECT_FALSE(granted) << "closed early, as by its X: no reward";
  PressEsc(h);
  EXPECT_TRUE(h.rt().quitRequested()) << "with no ad on screen Esc quits as before";
}

TEST(AdsInGame, ARewardEarnedAfterItsSceneWasUnloadedIsNotHandedBack) {
  SceneHarness h(LateInChain, false);
  // The game's own arrangement: the ad layer in the persistent scene, outliving the gameplay scene.
  h.beforeScene = [](engine::Runtime& rt) { scenes::AddAds(rt.persistentScene()); };
  h.Start(LateInChain);
  h.Step(3);
  auto& manager = *h.rt().persistentScene().FindObjectOfType<services::AdsManager>();
  auto& view = *h.rt().persistentScene().FindObjectOfType<services::AdView>();
  ASSERT_EQ(services::AdsManager::instance, &manager);
  int granted = 0;
  // Both runs watch the ad past its end, so an early close cannot explain a missing reward; only
  // the scene load in the middle differs. The unloading run goes first, to show that a withheld
  // reward does not block the next request.
  auto watch = [&](bool unloadMidAd) {
    EXPECT_TRUE(h.StepUntil([&] { return manager.router().RewardedReady(); }, 70));
    manager.ShowRewaredAds("rwMoney", [&] { ++granted; });
    h.StepSeconds(1.1);
    EXPECT_TRUE(view.showing());
    if (unloadMidAd) h.rt().LoadScene(scenes::kGameplayScene);
    h.StepSeconds(services::kRewardedAdSeconds + 0.2);
    view.Close();
    h.Step(3);
  };
  watch(true);
  EXPECT_EQ(granted, 0) << "the scene that asked is gone";
  EXPECT_EQ(manager.counts().rewards, 0);
  watch(false);
  EXPECT_EQ(granted, 1) << "a request of the new scene is granted as before";
}

TEST(AdsInGame, TheSettingsButtonsAskForTheirForcedAdsOnTheirWay) {
  SceneHarness h(LateInChain);
  h.Step(3);
  Ads ads(h);
  ads.manager.InitDataStructAds(
      R"({"StructAds": {"btnSetting": {"IsShow": true, "TimeShow": 0}, "closeSetting": {"IsShow": true, "TimeShow": 0}}})");
  struct Step {
    const char* button;
    const char* placement;
    // The rows depend on their order: the first tap opens the panel that the second one closes.
    bool panelOpen;  // the settings panel after the tap
  } steps[] = {{"settingsButton", "btnSetting", true}, {"closeSettings", "closeSetting", false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    ASSERT_TRUE(h.StepUntil([&] { return ads.manager.router().InterstitialReady(); }, 70));
    h.Tap(s.button);
    EXPECT_EQ(h.Active("SettingsPanel"), s.panelOpen) << "the panel does its own part at once";
    h.StepSeconds(1.1);
    ASSERT_TRUE(ads.view.showing());
    h.StepSeconds(services::kInterstitialAdSeconds);
    ads.view.Close();
    h.Step(2);
    // Looked up by placement, so an ad shown on behalf of the other button would not pass.
    EXPECT_EQ(ads.manager.counts().forcedShown.count(s.placement), 1u);
  }
}

}  // namespace
