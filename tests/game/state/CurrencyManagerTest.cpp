/*
 * Tests the money and dollar balances in the whole game scene, with starting amounts seeded
 * through the preferences. Each test steps the scene before using CurrencyManager::Instance, then
 * compares the manager's fields, the stored values and the HUD labels. These can differ for a
 * time: AddMoney stores the new balance at once but leaves the label to its animation, and
 * AddMoneyNoUi leaves the label alone until UpdateEarnMoneyUI is called. Refused spends are
 * followed through to the alerts they open.
 */
#include "game/state/CurrencyManager.h"

#include "engine/ui/Ui.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::CurrencyManager;
using testing_support::SceneHarness;


// With nothing seeded the player starts with 20 money and 0 dollars. The unseeded tests below
// build on these amounts.
TEST(Currency, FreshInstallBalances) {
  SceneHarness h;
  h.Step();
  EXPECT_EQ(CurrencyManager::Instance->currentMoney, 20);
  EXPECT_EQ(CurrencyManager::Instance->currentDollar, 0);
  EXPECT_EQ(h.Text("MoneyText"), "20");
  EXPECT_EQ(h.Text("DollarText"), "0");
}

TEST(Currency, SpendingTheWholeBalanceSucceedsOneMoreIsRefused) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("CurrentMoney", 20); });
  h.Step();
  auto* c = CurrencyManager::Instance;
  EXPECT_TRUE(c->TrySpendMoney(20));
  EXPECT_EQ(h.Text("MoneyText"), "0");
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(h.prefs().GetInt("CurrentMoney", -1), 0);

  // One short of the price. The crosshair is checked before the spend, so its absence afterwards
  // is the refusal's doing and not left over from the earlier successful spend.
  c->AddMoneyNoUi(19);
  EXPECT_TRUE(h.Active("cross"));
  EXPECT_FALSE(c->TrySpendMoney(20));
  EXPECT_EQ(c->currentMoney, 19);
  EXPECT_TRUE(h.Active("AlertMoney"));
  EXPECT_FALSE(h.Active("cross")) << "the alert hides the crosshair";
  EXPECT_FALSE(h.Active("AlertDollar"));

  EXPECT_FALSE(c->TrySpendDollar(1));
  EXPECT_TRUE(h.Active("AlertDollar"));
}

TEST(Currency, EarnShowsTheBalanceOnlyWhenTheAnimationEnds) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("CurrentMoney", 100); });
  h.Step();
  auto* c = CurrencyManager::Instance;
  c->AddMoney(30);
  EXPECT_EQ(h.prefs().GetInt("CurrentMoney", 0), 130) << "saved at once";
  EXPECT_EQ(h.Text("MoneyText"), "100");
  EXPECT_TRUE(h.Active("AnimMoney"));
  EXPECT_EQ(h.Text("AnimMoneyText"), "+30");
  h.StepSeconds(0.5);
  c->AddMoney(5);  // restarts the animation with the second amount
  EXPECT_EQ(h.Text("AnimMoneyText"), "+5");
  // By now 1.2 s have passed since the first AddMoney but only 0.7 s since the second. A first
  // animation still running would have updated the label already; the second needs the next 0.5 s,
  // and then shows 100 + 30 + 5 = 135.
  h.StepSeconds(0.7);
  EXPECT_EQ(h.Text("MoneyText"), "100") << "the first animation was cut short, its callback never ran";
  h.StepSeconds(0.5);
  EXPECT_EQ(h.Text("MoneyText"), "135");
  EXPECT_FALSE(h.Active("AnimMoney"));
}

TEST(Currency, QuietEarnChangesTheStoreButNotTheLabel) {
  SceneHarness h;
  h.Step();
  auto* c = CurrencyManager::Instance;
  c->AddMoneyNoUi(12);
  h.StepSeconds(2);
  EXPECT_EQ(h.prefs().GetInt("CurrentMoney", 0), 32);
  EXPECT_EQ(h.Text("MoneyText"), "20");
  bool ran = false;
  // The label catches up with the stored 20 + 12 = 32 only through this call, and the callback has
  // to run within the same 1.2 s.
  c->UpdateEarnMoneyUI([&] { ran = true; });
  h.StepSeconds(1.2);
  EXPECT_EQ(h.Text("MoneyText"), "32");
  EXPECT_TRUE(ran);
}

TEST(Currency, SkippedOrMissingRewardedAdGrantsNothing) {
  SceneHarness h;
  h.Step();
  auto* c = CurrencyManager::Instance;
  c->RWWater();  // no ad layer at all
  testing_support::RecordingAds ads;  // never rewards
  c->rewardedAds = &ads;
  c->RWWater();
  c->RWDollar();
  // Two requests, not three: the first RWWater ran before rewardedAds was set.
  EXPECT_EQ(ads.rewarded.size(), 2u);
  EXPECT_EQ(c->currentMoney, 20);
  EXPECT_EQ(c->currentDollar, 0);
}

TEST(Currency, ExtraEventTimeIsPaidInDollars) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("CurrentDollar", 6); });
  h.Step();
  auto& f = h.flow();
  f.StartTimeEvent(game::TimeDurationEventName::buying);
  f.PlusSeconds();
  EXPECT_FLOAT_EQ(f.timeEventDuration, 60);
  // The extra time costs 5 dollars: 6 leaves 1, which cannot pay for a second helping, so the
  // duration stays at 60 and the dollar alert opens.
  EXPECT_EQ(h.prefs().GetInt("CurrentDollar", -1), 1);
  f.PlusSeconds();
  EXPECT_FLOAT_EQ(f.timeEventDuration, 60);
  EXPECT_TRUE(h.Active("AlertDollar"));
}

TEST(Currency, TheAddTimeButtonBuysThirtyMinutes) {
  // Exactly the price, so one purchase has to succeed and leave 0.
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("CurrentDollar", 5); });
  h.Step();
  auto& f = h.flow();
  f.StartTimeEvent(game::TimeDurationEventName::guardback);
  f.ShowNoticeEventSoon(true);  // the quarter-hour warning, which offers the extra time
  h.Step();
  ASSERT_TRUE(h.Active("PanelAdd"));
  // Read just before the tap, so the difference of 30 belongs to the button and not to the notice
  // or the frame before it.
  float before = f.timeEventDuration;
  h.Tap("PanelAdd");
  EXPECT_FLOAT_EQ(f.timeEventDuration, before + 30);
  EXPECT_EQ(h.prefs().GetInt("CurrentDollar", -1), 0);
}

TEST(Currency, ASecondKeeperRemovesItself) {
  SceneHarness h;
  h.Step();
  auto* first = CurrencyManager::Instance;
  h.scene().CreateObject("Another")->AddComponent<CurrencyManager>();
  // After this frame the whole extra object is gone, not just its component, and Instance still
  // points to the first keeper.
  h.Step();
  EXPECT_EQ(CurrencyManager::Instance, first);
  EXPECT_EQ(h.scene().Find("Another"), nullptr);
}

}  // namespace

namespace {

// A refused spend's alert is no dead end: it goes by itself after a moment, or at once when tapped.
TEST(Currency, TheRefusedSpendAlertsCloseByThemselvesOrWhenTapped) {
  SceneHarness h;
  h.Step(2);
  auto* wallet = game::CurrencyManager::Instance;
  ASSERT_NE(wallet, nullptr);
  for (const char* alert : {"AlertMoney", "AlertDollar"}) {
    SCOPED_TRACE(alert);
    auto refuse = [&] {
      // A million is far above the fresh balances of 20 and 0, so both spends are refused.
      if (std::string(alert) == "AlertMoney")
        EXPECT_FALSE(wallet->TrySpendMoney(1000000));
      else
        EXPECT_FALSE(wallet->TrySpendDollar(1000000));
      h.Step();
      EXPECT_TRUE(h.Active(alert));
    };
    refuse();
    h.StepSeconds(3);
    EXPECT_FALSE(h.Active(alert)) << "closed by itself";

    // Refusing again also shows that an alert which closed by itself can be opened once more.
    refuse();
    h.Tap(alert);
    EXPECT_FALSE(h.Active(alert)) << "closed by a tap";
  }
}

}  // namespace
