/*
 * Tests the energy that digging and running use up, from seeded preferences through
 * EnergyManager::Instance to the HUD. CheckEnergy is the gate: it tells whether an action can be
 * paid for and, when it cannot, opens the refill offer and hides the crosshair. Strokes and the
 * timed drain lower the value, while soda, dollars and rewarded ads raise it up to the maximum.
 * Recorders take the place of sound and ads, so clicks and ad requests can be counted.
 */
#include "game/state/EnergyManager.h"

#include "engine/ui/Ui.h"
#include "game/state/CurrencyManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::EnergyManager;
using testing_support::SceneHarness;

// A negative current or max leaves its key unwritten, so the game's own default applies. Dollars
// are written in every case, 0 included.
SceneHarness WithEnergy(float current, float max, int dollars = 0) {
  return SceneHarness([=](engine::PrefStore& p) {
    if (current >= 0) p.SetFloat("currentEnergy", current);
    if (max >= 0) p.SetFloat("maxEnergy", max);
    p.SetInt("CurrentDollar", dollars);
  });
}

TEST(Energy, FreshInstallIsFullAtTheStartEnergy) {
  SceneHarness h;
  h.Step();
  EXPECT_EQ(h.Text("EnergyText"), "20/20");
  EXPECT_FALSE(h.Active("EnergyDepleted"));
}

TEST(Energy, LastPointAllowsOneStrokeThenTheOfferOpens) {
  auto h = WithEnergy(1, 20);
  h.Step();
  auto* e = EnergyManager::Instance;
  ASSERT_TRUE(e->CheckEnergy());
  // One stroke costs one point, taking 1 to 0. The check before it passes with that last point,
  // and the check after it fails and opens the offer.
  e->OnDigButtonClick();
  EXPECT_EQ(h.Text("EnergyText"), "0/20");
  EXPECT_FALSE(e->CheckEnergy());
  EXPECT_TRUE(h.Active("RewardRefill"));
  EXPECT_TRUE(h.Active("EnergyDepleted"));
  EXPECT_FALSE(h.Active("cross"));

  // A stroke that went below 0 is clamped by the next check.
  e->currentEnergy = -0.5f;
  EXPECT_FALSE(e->CheckEnergy());
  EXPECT_FLOAT_EQ(e->currentEnergy, 0);
}

TEST(Energy, RunNeedsTheWholeAmount) {
  // The two values sit on either side of the limit: 10 pays for a cost of exactly 10, while 9 is
  // refused and opens the offer although energy is left.
  for (float have : {9.f, 10.f}) {
    auto h = WithEnergy(have, 20);
    h.Step();
    EXPECT_EQ(EnergyManager::Instance->CheckEnergy(10), have >= 10) << have;
    EXPECT_EQ(h.Active("RewardRefill"), have < 10);
  }
}

TEST(Energy, SodaAddsHalfTheMaximumUpToIt) {
  struct {
    float from, to;
  } cases[] = {{15, 20}, {4, 14}, {20, 20}};
  // Half of 20 is 10: from 15 the sum of 25 is cut to 20, from 4 it gives 14, and a full 20 stays.
  for (auto c : cases) {
    auto h = WithEnergy(c.from, 20);
    h.Step();
    auto* e = EnergyManager::Instance;
    e->RefillEnergyAmount();
    EXPECT_FLOAT_EQ(e->currentEnergy, c.to) << c.from;
    // The energy itself is checked straight after the call; the bar gets 1.1 s to reach its fill,
    // for example 14 / 20 = 0.7.
    h.StepSeconds(1.1);
    EXPECT_FLOAT_EQ(h.scene().Find("EnergyBar")->GetComponent<engine::ui::Image>()->fillAmount, c.to / 20);
  }
}

TEST(Energy, PaidRefillsAtFullEnergyOnlyClick) {
  // Both recorders are declared before the harness, so they are destroyed after it and the
  // pointers given to the manager stay valid while the scene is torn down.
  testing_support::RecordingSoundFx sound;
  testing_support::RecordingAds ads;
  ads.reward = testing_support::RecordingAds::Reward::kAtOnce;
  auto h = WithEnergy(20, 20, 50);
  h.Step();
  auto* e = EnergyManager::Instance;
  e->sound = &sound;
  e->rewardedAds = &ads;
  e->RewardRefill();
  e->DollarRefill();
  // Each call clicked once, yet no ad was requested and no dollars were taken, because there was
  // nothing to refill.
  EXPECT_EQ(sound.buttons, 2);
  EXPECT_TRUE(ads.rewarded.empty());
  EXPECT_EQ(game::CurrencyManager::Instance->currentDollar, 50);

  // With 17 points missing, the dollar refill takes 20 of the 50 dollars and fills up to the
  // maximum.
  e->currentEnergy = 3;
  e->DollarRefill();
  EXPECT_EQ(game::CurrencyManager::Instance->currentDollar, 30);
  EXPECT_FLOAT_EQ(e->currentEnergy, 20);
  e->currentEnergy = 3;
  e->RewardRefill();
  EXPECT_EQ(ads.rewarded, std::vector<std::string>{"rwCheese"});
  EXPECT_FLOAT_EQ(e->currentEnergy, 20);
  EXPECT_FALSE(h.Active("RewardRefill"));
}

// The offer that opens when energy runs out is no dead end: each of its three buttons does what
// it says, through a tap as a player makes it.
TEST(Energy, TheRefillOfferIsAnsweredByItsButtons) {
  struct Case {
    const char* button;
    float energyAfter;
    int dollarsAfter;
  } cases[] = {{"closeRefillButton", 0, 50}, {"refillDollarButton", 20, 30}, {"refillAdButton", 20, 50}};
  // Each button gets its own scene, seeded with 0 energy and 50 dollars, so no answer affects the
  // next: closing changes neither amount, dollars cost 20, and the ad refills for free.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    testing_support::RecordingAds ads;
    ads.reward = testing_support::RecordingAds::Reward::kAtOnce;
    auto h = WithEnergy(0, 20, 50);
    h.Step();
    auto* e = EnergyManager::Instance;
    e->rewardedAds = &ads;
    ASSERT_FALSE(e->CheckEnergy());
    h.Step();
    ASSERT_TRUE(h.Active("RewardRefill"));
    h.Tap(c.button);
    EXPECT_FALSE(h.Active("RewardRefill"));
    EXPECT_TRUE(h.Active("cross")) << "the crosshair is back";
    EXPECT_FLOAT_EQ(e->currentEnergy, c.energyAfter);
    EXPECT_EQ(game::CurrencyManager::Instance->currentDollar, c.dollarsAfter);
  }
}

TEST(Energy, UpgradeRaisesTheMaximumAndStoresItAtOnce) {
  auto h = WithEnergy(12, 20);
  h.Step();
  // Only the maximum moves, from 20 to 25. The current 12 stays, so 13 points are missing when the
  // price is asked for below.
  EnergyManager::Instance->UpdateEnergy(5);
  EXPECT_EQ(h.Text("EnergyText"), "12/25");
  EXPECT_EQ(h.Text("EnergyAddedText"), "Max Energy +5");
  EXPECT_TRUE(h.Active("EnergyAdded"));
  EXPECT_FLOAT_EQ(h.prefs().GetFloat("maxEnergy", 0), 25);
  EXPECT_EQ(EnergyManager::Instance->GetPriceRefill(), 1);  // ceil(13 / 30)
}

TEST(Energy, LoweredEnergySurvivesQuittingRightAfterADig) {
  SceneHarness h;
  h.Step();
  EnergyManager::Instance->OnDigButtonClick();
  // No frame runs between the stroke and the restart. If the new value were stored only in a later
  // frame, the label would read 20/20 again.
  h.Restart();
  h.Step();
  EXPECT_EQ(h.Text("EnergyText"), "19/20");
}

TEST(Energy, DrainRunsUntilStoppedOrEmpty) {
  auto h = WithEnergy(2, 20);
  h.Step();
  auto* e = EnergyManager::Instance;
  // At 1 point a second, 2 falls to about 1; the tolerance of 0.05 allows for a few frames more or
  // less.
  e->StartEnergyDrain(1);
  h.StepSeconds(1);
  EXPECT_NEAR(e->currentEnergy, 1, 0.05);
  e->StopEnergyDrain();
  h.StepSeconds(1);
  EXPECT_NEAR(e->currentEnergy, 1, 0.05);
  e->StartEnergyDrain(4);
  h.StepSeconds(1);
  EXPECT_LE(e->currentEnergy, 0);
  // A drain of 4 a second that kept running would end near -3. Stopping at the first frame at or
  // below 0 overshoots by at most one frame's share, about 4 / 60 = 0.067.
  EXPECT_GT(e->currentEnergy, -0.1f) << "the drain ends once energy is gone";
}

}  // namespace
