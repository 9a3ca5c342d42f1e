/*
 * Exercises a flower that grows to 1200 and the popups that go with it, mostly in the small scene
 * of FlowerTestScene.h, whose recording fakes take the place of sound, ads and analytics. OnShow
 * loads the saved growth and adds the running time since the flower was hidden, each OnUpdateTime
 * tick adds one until it is ripe, and OnHide saves. Interact waters, harvests or opens the
 * speed-up popup, depending on the flower's state. The last test checks the same parts in the
 * gameplay scene.
 */
#include "game/trade/Flower.h"

#include "engine/core/Log.h"
#include "game/Layers.h"
#include "game/trade/FlowerTestScene.h"
#include "game/trade/WaterToGive.h"
#include "ui/FlowerPopups.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using flower_test::Scene;

float PlantScale(Scene& s) { return s.parts.flower->flower->localScale().x; }
// The default of -1 marks a missing key, since no growth expected by these tests is negative.
float Saved(Scene& s) { return s.prefs().GetFloat("timeFlower1", -1.f); }

// Shows the flower with `grown` in the store and no running time to add since it was hidden.
void ShowWith(Scene& s, float grown) {
  // Both values must be set before OnShow, which reads them. With `savedTime` equal to the current
  // running time the elapsed part is zero, and the flower shows exactly `grown`.
  s.prefs().SetFloat("timeFlower1", grown);
  s.parts.flower->savedTime = static_cast<float>(s.rt().time.time);
  s.parts.flower->OnShow();
}

bool Logged(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(Flower, FirstShowingRipensAfterThirtyTicksAndThenStopsCounting) {
  Scene s;
  auto* f = s.parts.flower;
  f->OnShow();
  EXPECT_FLOAT_EQ(f->timeNow, 1170) << "a new flower is 30 from ripe";
  EXPECT_TRUE(s.Active("PanelSunFlower"));
  EXPECT_TRUE(s.Active("WaterIcon"));
  EXPECT_FALSE(s.Active("ClaimIcon"));

  // 1170 + 29 = 1199: one second is left on the label, the bar is 1199/1200 full and claiming is
  // still closed. The next tick reaches 1200 and swaps the icons.
  s.Ticks(29);
  EXPECT_EQ(f->textTimeFlower->text, "00:01");
  EXPECT_NEAR(f->imageTimeFlower->localScale().x, 1199.f / 1200.f * f->widthFull, 1e-5);
  EXPECT_TRUE(s.Active("PanelTime"));
  EXPECT_FALSE(s.Active("ClaimIcon"));
  EXPECT_FALSE(f->canClaim);

  s.Ticks(1);
  EXPECT_TRUE(s.Active("ClaimIcon"));
  EXPECT_FALSE(s.Active("WaterIcon"));
  EXPECT_FALSE(s.Active("PanelTime")) << "the timer goes once ripe";
  EXPECT_TRUE(f->canClaim);
  EXPECT_FALSE(f->canWater);

  // The clock goes on ticking a ripe flower, and the growth must stay at 1200 rather than run to
  // 1220.
  s.Ticks(20);
  EXPECT_FLOAT_EQ(f->timeNow, 1200) << "a ripe flower no longer counts";
  s.StepSeconds(0.55);
  EXPECT_FLOAT_EQ(PlantScale(s), 100);
}

TEST(Flower, StageScaleFollowsGrowth) {
  Scene s;
  const struct {
    float grown, scale;
  } cases[] = {{0, 25}, {599, 25}, {600, 50}, {899, 50}, {900, 75}, {1199, 75}, {1200, 100}, {1900, 100}};
  // The steps lie at 600, 900 and 1200, that is half, three quarters and all of the growth. The
  // rows test both sides of each step, and 1900 shows that growth past ripe keeps the full scale.
  for (const auto& c : cases) {
    ShowWith(s, c.grown);
    s.StepSeconds(0.55);  // the plant scales over half a second
    EXPECT_FLOAT_EQ(PlantScale(s), c.scale) << "grown " << c.grown;
    // Hiding saves the current growth, so it has to come before the next row's ShowWith writes its
    // own value; the other way round it would overwrite that value.
    s.parts.flower->OnHide();
  }
}

TEST(Flower, WateringSkipsOncePerShowingThenOffersTheSpeedUp) {
  Scene s;
  auto* f = s.parts.flower;
  ShowWith(s, 600);  // stage 2, so the drop back to stage 1 must come from the skip math alone
  s.StepSeconds(0.55);
  ASSERT_FLOAT_EQ(PlantScale(s), 50);
  f->OnHide();

  ShowWith(s, 100);
  s.StepSeconds(0.55);
  engine::log::EnableCapture(true);
  engine::log::TakeCaptured();
  f->Interact();
  // Watering adds 300, a quarter of the full growth: 100 + 300 = 400.
  EXPECT_FLOAT_EQ(f->timeNow, 400);
  EXPECT_FLOAT_EQ(Saved(s), 400) << "saved at once";
  EXPECT_FALSE(s.Active("WaterIcon"));
  EXPECT_FALSE(f->canWater);
  EXPECT_EQ(s.analytics.buttons, std::vector<std::string>{"watering"});
  EXPECT_EQ(s.sound.interacts, 1);
  EXPECT_TRUE(Logged(engine::log::TakeCaptured(), "Water"));
  engine::log::EnableCapture(false);
  s.StepSeconds(0.55);
  EXPECT_FLOAT_EQ(PlantScale(s), 25) << "400 of 1200 is still the first stage";

  // The watering of this showing is used up, so the same call now opens the popup and leaves the
  // growth alone.
  f->Interact();
  EXPECT_FLOAT_EQ(f->timeNow, 400) << "no second watering in one showing";
  EXPECT_TRUE(s.Active("SpeedFlower"));
  EXPECT_TRUE(s.ads.hudHidden) << "a popup hides the crosshair and the ad views";
  s.parts.popups->HideSpeedFlower();
  EXPECT_FALSE(s.Active("SpeedFlower"));
  EXPECT_FALSE(s.ads.hudHidden);

  // The next lunch allows watering again.
  f->OnHide();
  f->OnShow();
  EXPECT_TRUE(s.Active("WaterIcon"));
  f->Interact();
  // No frame runs between hiding and showing, so the growth comes back as 400 and the second
  // watering makes it 700.
  EXPECT_NEAR(f->timeNow, 700, 0.01);
}

TEST(Flower, HarvestStartsOverSavesAndPaysThroughThePopup) {
  Scene s;
  auto* f = s.parts.flower;
  auto* popups = s.parts.popups;
  f->OnShow();
  // 1170 + 30 = 1200, so the flower is ripe and the Interact that follows harvests instead of
  // watering.
  s.Ticks(30);
  f->Interact();
  EXPECT_FLOAT_EQ(f->timeNow, 0);
  EXPECT_FLOAT_EQ(Saved(s), 0);
  EXPECT_FALSE(f->canClaim);
  EXPECT_TRUE(f->canWater) << "one watering after each harvest";
  EXPECT_TRUE(f->isShow) << "growing again";
  EXPECT_FALSE(s.Active("ClaimIcon"));
  EXPECT_TRUE(s.Active("WaterIcon"));
  EXPECT_EQ(f->textTimeFlower->text, "00:00");
  EXPECT_FLOAT_EQ(f->imageTimeFlower->localScale().x, 0);
  EXPECT_TRUE(s.Active("ClaimFLower"));
  EXPECT_TRUE(s.ads.hudHidden);
  s.StepSeconds(0.55);
  EXPECT_FLOAT_EQ(PlantScale(s), 25);
  s.Ticks(1);
  EXPECT_FLOAT_EQ(f->timeNow, 1);

  // Read after the harvest and before the claim, as the base for every payment below.
  int dollars = s.currency->currentDollar;
  // The plain claim pays 5 at once and asks for a forced ad, whose reward plays no part in the
  // payment.
  popups->OnClaimFlower(false);
  EXPECT_FALSE(s.Active("ClaimFLower"));
  EXPECT_FALSE(s.ads.hudHidden);
  EXPECT_EQ(s.ads.forced, std::vector<std::string>{"claimHarvest"});
  EXPECT_EQ(s.analytics.buttons, std::vector<std::string>{"harvest"});
  EXPECT_EQ(s.currency->currentDollar, dollars + 5);

  // The rewarded button pays only when the ad rewards.
  popups->ShowClaimFlower();
  popups->OnClaimFlower(true);
  EXPECT_EQ(s.currency->currentDollar, dollars + 5) << "no ad, no reward";
  // From here the fake grants its reward as soon as it is asked, so the next claim pays ten times
  // 5: 5 + 50 = 55 above the base.
  s.ads.reward = testing_support::RecordingAds::Reward::kAtOnce;
  popups->ShowClaimFlower();
  popups->OnClaimFlower(true);
  EXPECT_EQ(s.currency->currentDollar, dollars + 55);
  // Two entries, because the attempt that brought no reward had also asked for an ad.
  EXPECT_EQ(s.ads.rewarded, (std::vector<std::string>{"claim_x10_money", "claim_x10_money"}));
  popups->rewardedAds = nullptr;
  popups->OnClaimFlower(true);
  EXPECT_EQ(s.currency->currentDollar, dollars + 55) << "no ad layer, no reward";
}

TEST(Flower, SpeedUpNeedsARewardedAd) {
  Scene s;
  auto* f = s.parts.flower;
  ShowWith(s, 100);
  f->Interact();  // waters: 400
  f->Interact();  // opens the speed-up popup
  ASSERT_TRUE(s.Active("SpeedFlower"));

  s.parts.popups->OnSpeedUp();  // the ad layer has nothing to show
  f->rewardedAds = nullptr;
  f->SpeedUp();
  // One request from two attempts: the popup's went to the ad layer and got no reward, while the
  // direct SpeedUp had no layer to ask. Neither may change the growth, the saved value or the
  // popup.
  EXPECT_EQ(s.ads.rewarded, std::vector<std::string>{"harvest_now"});
  EXPECT_FLOAT_EQ(f->timeNow, 400);
  EXPECT_FLOAT_EQ(Saved(s), 400);
  EXPECT_FALSE(f->canClaim);
  EXPECT_TRUE(f->isShow);
  EXPECT_FALSE(s.Active("ClaimIcon"));
  EXPECT_TRUE(s.Active("SpeedFlower"));
  EXPECT_EQ(s.sound.buttons, 2);

  f->rewardedAds = &s.ads;
  s.ads.reward = testing_support::RecordingAds::Reward::kAtOnce;
  // With the reward granted, the growth jumps from 400 to 1200 and is saved at once. The flower is
  // then in the same state as one that ripened by ticks.
  s.parts.popups->OnSpeedUp();
  EXPECT_FALSE(s.Active("SpeedFlower"));
  EXPECT_FLOAT_EQ(f->timeNow, 1200);
  EXPECT_FLOAT_EQ(Saved(s), 1200);
  EXPECT_TRUE(f->canClaim);
  EXPECT_FALSE(f->canWater);
  EXPECT_TRUE(s.Active("ClaimIcon"));
  EXPECT_FALSE(s.Active("WaterIcon"));
  EXPECT_FALSE(s.Active("PanelTime"));
  s.Ticks(5);
  EXPECT_FLOAT_EQ(f->timeNow, 1200);
}

TEST(Flower, GrowsBetweenShowingsAndKeepsItsGrowthOnQuit) {
  Scene s;
  auto* f = s.parts.flower;
  ShowWith(s, 100);
  f->OnHide();
  // Ten seconds of running time while hidden add 10 to the saved 100. The five ticks after that
  // make the 115 expected at quit, where the growth is saved without a call to OnHide.
  s.StepSeconds(10);
  f->OnShow();
  EXPECT_NEAR(f->timeNow, 110, 0.05);

  s.Ticks(5);
  s.rt().SendQuit();  // quitting mid-lunch keeps the lunch's growth
  EXPECT_NEAR(Saved(s), 115, 0.05);
}

TEST(Flower, UnusableSavedGrowthStartsOverWithALogLine) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), -5.f, std::numeric_limits<float>::infinity()}) {
    // The bad value is put in before the scene loads, so no part of the game has seen a good one.
    Scene s([bad](engine::PrefStore& p) { p.SetFloat("timeFlower1", bad); });
    auto* f = s.parts.flower;
    engine::log::EnableCapture(true);
    engine::log::TakeCaptured();
    // Keeps elapsed running time out of the result, so the 0 below can come only from the rejected
    // value. A flower with no saved growth starts at 1170 instead.
    f->savedTime = static_cast<float>(s.rt().time.time);
    f->OnShow();
    auto lines = engine::log::TakeCaptured();
    engine::log::EnableCapture(false);
    EXPECT_FLOAT_EQ(f->timeNow, 0) << bad;
    EXPECT_TRUE(Logged(lines, "timeFlower1")) << bad;
    s.Ticks(1);
    EXPECT_FLOAT_EQ(f->timeNow, 1);
    // 1200 - 1 = 1199 seconds are left, which is 19 minutes and 59 seconds.
    EXPECT_EQ(f->textTimeFlower->text, "19:59");
    f->OnHide();
    EXPECT_FLOAT_EQ(Saved(s), 1) << "the store holds a usable value again";
  }
}

}  // namespace

namespace {

// The flower of the real gameplay scene: it stands on the canteen's pot, its popups join the
// scene's HUD and fall back to its UIManager for the crosshair.
TEST(FlowerInGameplay, StandsOnTheCanteenPotAndUsesTheSceneHud) {
  std::vector<std::string> lines;
  testing_support::SceneHarness h([](engine::PrefStore&) {
    // Capture is switched on in the store callback, which runs inside the harness's constructor,
    // so that lines logged while the scene is being built are collected. Switching it on after
    // construction would miss them.
    engine::log::EnableCapture(true);
    engine::log::TakeCaptured();
  });
  lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_FALSE(Logged(lines, "flower:")) << "no fallback taken";
  EXPECT_FALSE(Logged(lines, "HUD node")) << "the popups' nodes and buttons are all there";
  h.Step();
  struct {
    game::Flower* flower;
    game::FlowerPopups* popups;
  } parts{dynamic_cast<game::Flower*>(h.flow().flower.get()), h.scene().FindObjectOfType<game::FlowerPopups>()};
  // Stops the test here if the flow's flower is not a game::Flower, in which case the cast gives
  // null, or if the scene has no popups; the lines below dereference both.
  ASSERT_TRUE(parts.flower && parts.popups);
  ASSERT_NE(parts.flower->gameObject()->parent(), nullptr);
  EXPECT_EQ(parts.flower->gameObject()->parent()->name, "Canteen/FlowerPlace/Pot");
  EXPECT_EQ(parts.flower->gameObject()->layer, game::layers::kInteractable);
  auto* give = h.scene().FindObjectOfType<game::WaterToGive>();
  ASSERT_NE(give, nullptr);
  // The layer is checked on the holder when there is one, and otherwise on the object itself.
  EXPECT_EQ((give->holder ? give->holder : give->gameObject())->layer, game::layers::kTool);

  auto* f = parts.flower;
  f->OnShow();
  f->Interact();  // waters
  f->Interact();  // offers the speed-up
  EXPECT_TRUE(h.Active("SpeedFlower"));
  // No HUD link is set by hand here, so the crosshair can go only through the popups' fallback to
  // the scene's own UIManager.
  EXPECT_FALSE(h.Active("cross"));
  parts.popups->HideSpeedFlower();
  EXPECT_FALSE(h.Active("SpeedFlower"));
  EXPECT_TRUE(h.Active("cross"));
}

}  // namespace
