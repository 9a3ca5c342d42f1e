/*
 * Plays the treadmill, the cups mode, the vending machine and the soda button in the gameplay
 * scene and checks what the player gets out of each. Objects are found by node path or type and
 * used through Interact or their button's callback; results are read back from the flow flags, HUD
 * text, saved prefs, ad counters and the game clock. Each test builds its own harness and steps
 * three frames before it touches anything. The run and cups tests share one flag, isRunning, and
 * both expect a held clock followed by a quick skip ahead. Restart keeps the prefs, which is how
 * saved values are checked.
 */
#include "engine/ui/Button.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/prison/Drink.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/Runner.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/SodaPick.h"
#include "game/prison/VendingMachine.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using testing_support::SceneHarness;

// Invokes the callback directly instead of injecting a finger, so nothing here checks whether the
// button is visible or covered. A failed ASSERT leaves only this helper; the calling test carries
// on.
void Click(SceneHarness& h, const char* node) {
  auto* o = h.scene().Find(node);
  ASSERT_NE(o, nullptr) << node;
  auto* b = o->GetComponent<engine::ui::Button>();
  ASSERT_NE(b, nullptr) << node;
  b->onClick.Invoke();
}

game::Runner& Treadmill(SceneHarness& h) { return *h.scene().Find("Canteen/Treadmill")->GetComponent<game::Runner>(); }
game::VendingMachine& Machine(SceneHarness& h) {
  return *h.scene().Find("Canteen/VendingMachine")->GetComponent<game::VendingMachine>();
}
services::AdsManager& Ads(SceneHarness& h) { return *h.scene().FindObjectOfType<services::AdsManager>(); }
game::EnergyManager& Energy() { return *game::EnergyManager::Instance; }
// The list keeps growing through a test, so expected counts are totals since the start, such as 31
// after 31 taps.
long Reported(game::missionType t) {
  const auto& r = game::MissionManager::instance->reported;
  return std::count(r.begin(), r.end(), t);
}

// A picked-up can is deactivated, so cans are filtered by active state to leave out those already
// taken or cleared away.
std::vector<game::SodaPick*> CansOnFloor(SceneHarness& h) {
  std::vector<game::SodaPick*> out;
  for (auto* s : h.scene().FindObjectsOfType<game::SodaPick>())
    if (s->gameObject()->activeInHierarchy()) out.push_back(s);
  return out;
}

// Sets known starting numbers so that the effect of a run or a drink can be checked exactly, for
// example 10 of 40 becoming 0 of 44.
void SetEnergy(float current, float max) {
  Energy().maxEnergy = max;
  Energy().currentEnergy = current;
}

// Game minutes the clock moves over `seconds` of play.
float ClockMoves(SceneHarness& h, double seconds) {
  float before = h.flow().uiElapsedTime;
  h.StepSeconds(seconds);
  return h.flow().uiElapsedTime - before;
}

TEST(TreadmillRun, TapsFillTheBarAFinishedRunTrainsEnergyAndTheNextRunIsLongerAcrossRestarts) {
  SceneHarness h;
  h.Step(3);
  auto& flow = h.flow();
  ASSERT_GT(ClockMoves(h, 1), 0.5f) << "the clock runs before the run";

  // One point under the cost: a refused run must report no mission step and leave the joystick up.
  SetEnergy(9, 40);
  Treadmill(h).Interact();
  EXPECT_FALSE(flow.isRunning) << "a run costs 10 energy";
  EXPECT_EQ(Reported(game::missionType::interact_treadmil), 0);
  EXPECT_TRUE(h.Active("JoystickBase"));

  SetEnergy(10, 40);
  Treadmill(h).Interact();
  ASSERT_TRUE(flow.isRunning);
  EXPECT_EQ(Reported(game::missionType::interact_treadmil), 1);
  EXPECT_TRUE(h.Active("CanvasRun"));
  EXPECT_TRUE(h.Active("runButton"));
  EXPECT_FALSE(h.Active("sodaButton")) << "the normal controls are away during the run";
  EXPECT_FALSE(h.Active("JoystickBase"));
  EXPECT_EQ(h.Text("DistanceText"), "0.0 / 3");
  EXPECT_FLOAT_EQ(ClockMoves(h, 3), 0.f) << "the clock stands still while running";

  for (int i = 0; i < 30; ++i) Click(h, "runButton");
  EXPECT_EQ(h.Text("DistanceText"), "3.0 / 3") << "30 float steps of 0.1 fall just short of 3";
  EXPECT_TRUE(flow.isRunning);
  // The label rounds to 3.0, so the bar is what shows that the distance is still a hair below the
  // target.
  float fill = h.scene().Find("RunFill")->GetComponent<engine::ui::Image>()->fillAmount;
  EXPECT_GT(fill, 0.99f);
  EXPECT_LT(fill, 1.f);

  Click(h, "runButton");
  EXPECT_FALSE(flow.isRunning) << "the 31st tap finishes the first run";
  EXPECT_EQ(Reported(game::missionType::click_when_run), 31);
  EXPECT_FLOAT_EQ(Energy().currentEnergy, 0.f);
  EXPECT_FLOAT_EQ(Energy().maxEnergy, 44.f);
  // The next target is saved as soon as a run is finished: 3 becomes 5 here, and the second run
  // makes it 7.
  EXPECT_FLOAT_EQ(h.prefs().GetFloat("DistanceRun", 0), 5.f);
  EXPECT_FALSE(h.Active("CanvasRun"));
  EXPECT_FALSE(h.Active("runButton"));
  EXPECT_TRUE(h.Active("JoystickBase"));
  EXPECT_TRUE(flow.interactObjs->enabled());
  // This has to be measured straight after the run, because the skip lasts only about a second;
  // 1.05 s covers it and the next call sees normal speed.
  float skipped = ClockMoves(h, 1.05);
  EXPECT_GT(skipped, 8.f) << "about ten game minutes pass in the second after a run";
  EXPECT_LT(skipped, 12.f);
  EXPECT_NEAR(ClockMoves(h, 1), 1.f, 0.1f) << "then the clock is back to normal speed";

  SetEnergy(10, 44);
  Treadmill(h).Interact();
  EXPECT_EQ(h.Text("DistanceText"), "0.0 / 5");
  // The same float shortfall as in the first run: fifty steps of 0.1 stay just under 5.
  for (int i = 0; i < 50; ++i) Click(h, "runButton");
  EXPECT_TRUE(flow.isRunning) << "the second run needs 51 taps";
  Click(h, "runButton");
  EXPECT_FALSE(flow.isRunning);

  // From here on everything is looked up again through the harness; the flow reference taken
  // before the restart is not used.
  h.Restart();
  h.Step(3);
  SetEnergy(10, 48);
  Treadmill(h).Interact();
  EXPECT_EQ(h.Text("DistanceText"), "0.0 / 7") << "the target is kept across a restart";
}

TEST(TreadmillRun, ClosingEarlyKeepsTargetAndEnergyAndAsksForAForcedAd) {
  SceneHarness h;
  h.Step(3);
  auto& flow = h.flow();
  SetEnergy(10, 40);
  // Ad requests are compared with this starting count, so any made earlier do not matter.
  int forced = Ads(h).forcedRequests;
  Treadmill(h).Interact();
  h.StepSeconds(0.7);  // onto the belt, facing the console
  game::PlayerDigger* digger = flow.playerDigger;
  auto* move = h.scene().FindObjectOfType<game::MovementController>();
  EXPECT_FALSE(digger->toolsObj->activeSelf()) << "tools away while running";
  EXPECT_FALSE(move->enabled());
  EXPECT_LT(glm::distance(digger->transform()->position(), digger->posStandRunning->position()), 0.05f);
  // Height is dropped so that only the heading counts; a dot product above 0.95 means within about
  // 18 degrees of the console.
  glm::vec3 toConsole = digger->posLookRunning->position() - digger->transform()->position();
  toConsole.y = 0;
  EXPECT_GT(glm::dot(glm::normalize(toConsole), digger->transform()->forward()), 0.95f);
  for (int i = 0; i < 5; ++i) Click(h, "runButton");
  EXPECT_EQ(h.Text("DistanceText"), "0.5 / 3");
  Click(h, "closeRun");
  EXPECT_FALSE(flow.isRunning);
  EXPECT_TRUE(digger->toolsObj->activeSelf());
  EXPECT_TRUE(move->enabled()) << "walking again once the run is over";
  // Five taps in, the 10 energy is still there: an abandoned run costs nothing and trains nothing.
  EXPECT_FLOAT_EQ(Energy().currentEnergy, 10.f);
  EXPECT_FLOAT_EQ(Energy().maxEnergy, 40.f);
  EXPECT_FALSE(h.prefs().HasKey("DistanceRun"));
  EXPECT_EQ(Ads(h).forcedRequests, forced + 1);
  // The callback still runs after the run has closed, so the flow itself has to ignore the tap.
  Click(h, "runButton");
  EXPECT_FALSE(flow.isRunning) << "a late tap does not restart or finish anything";
  EXPECT_FLOAT_EQ(Energy().maxEnergy, 40.f);
  EXPECT_GT(ClockMoves(h, 1.05), 8.f);
}

TEST(CupsMode, PlayingHoldsTheClockAndQuittingRestoresTheControlsAndSkipsAhead) {
  SceneHarness h;
  h.Step(3);
  auto& flow = h.flow();
  int forced = Ads(h).forcedRequests;
  // Enters the mode directly on the flow, without the cups table, so only the clock and the
  // controls are tested.
  flow.OnPlaying();
  EXPECT_TRUE(flow.isRunning);
  EXPECT_TRUE(h.Active("UiPlaying"));
  EXPECT_FALSE(h.Active("JoystickBase"));
  EXPECT_FALSE(flow.interactObjs->enabled());
  EXPECT_FLOAT_EQ(ClockMoves(h, 2), 0.f);

  Click(h, "quitPlaying");
  EXPECT_FALSE(flow.isRunning);
  EXPECT_FALSE(h.Active("UiPlaying"));
  EXPECT_TRUE(h.Active("JoystickBase"));
  EXPECT_TRUE(flow.interactObjs->enabled());
  EXPECT_EQ(Ads(h).forcedRequests, forced + 1);
  EXPECT_GT(ClockMoves(h, 1.05), 8.f);
}

TEST(VendingMachine, BuyingASodaSpendsDollarsOrRefusesWithTheDollarAlert) {
  struct Case {
    int dollars;
    bool sold;
    int dollarsAfter;
  };
  // A can costs 10: 9 is refused untouched, 10 leaves 0 and 25 leaves 15.
  const Case cases[] = {{0, false, 0}, {9, false, 9}, {10, true, 0}, {25, true, 15}};
  SceneHarness h;
  h.Step(3);
  auto& wallet = *game::CurrencyManager::Instance;
  auto& machine = Machine(h);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dollars);
    // All cases share one scene, so cans and the alert left by the previous case are cleared
    // first. Otherwise the alert from the refusal at 9 would still be up for the sale at 10.
    for (auto* can : CansOnFloor(h)) can->gameObject()->SetActive(false);
    h.scene().Find("AlertDollar")->SetActive(false);
    wallet.currentDollar = c.dollars;
    int forced = Ads(h).forcedRequests;
    machine.Interact();
    ASSERT_TRUE(h.Active("PopupSoda"));
    Click(h, "buySodaButton");
    h.Step(2);
    EXPECT_EQ(wallet.currentDollar, c.dollarsAfter);
    EXPECT_EQ(CansOnFloor(h).size(), c.sold ? 1u : 0u);
    EXPECT_EQ(h.Active("AlertDollar"), !c.sold);
    EXPECT_EQ(h.Active("PopupSoda"), !c.sold) << "a refusal leaves the panel open";
    EXPECT_EQ(Ads(h).forcedRequests, forced + (c.sold ? 1 : 0));
    // A sale closes the panel itself; after a refusal it must be closed here before the next case
    // opens it.
    if (!c.sold) Click(h, "closeSodaPopup");
  }
  EXPECT_EQ(h.flow().numSoda, 0) << "a bought soda waits on the floor";

  // The can drops from the slot to the floor and is picked up by a hold.
  wallet.currentDollar = 10;
  for (auto* can : CansOnFloor(h)) can->gameObject()->SetActive(false);
  machine.Interact();
  Click(h, "buySodaButton");
  auto cans = CansOnFloor(h);
  ASSERT_EQ(cans.size(), 1u);
  // Taken before any frame is stepped, so this is the height at the slot.
  float startY = cans[0]->transform()->position().y;
  h.StepSeconds(1.5);
  float restY = cans[0]->transform()->position().y;
  EXPECT_LT(restY, startY - 0.2f) << "the can falls";
  EXPECT_GT(restY, -0.1f) << "and lands on the canteen floor";
  cans[0]->Interact();
  EXPECT_FALSE(cans[0]->gameObject()->activeSelf());
  EXPECT_EQ(h.flow().numSoda, 1);
  EXPECT_EQ(h.prefs().GetInt("Soda", 0), 1);
  EXPECT_EQ(h.Text("SodaText"), "1");
}

TEST(VendingMachine, TheRewardedSodasNeedAWatchedAd) {
  SceneHarness h;
  h.Step(3);
  auto& machine = Machine(h);
  int dollars = game::CurrencyManager::Instance->currentDollar;
  int requests = Ads(h).rewardedRequests;
  machine.Interact();
  Click(h, "buySodaRwButton");
  h.StepSeconds(1.5);  // the lead-in, then the house ad is up
  EXPECT_EQ(Ads(h).rewardedRequests, requests + 1);
  auto& view = *h.scene().FindObjectOfType<services::AdView>();
  ASSERT_TRUE(view.showing());
  view.Close();  // early: no reward
  h.StepSeconds(1);
  EXPECT_TRUE(CansOnFloor(h).empty()) << "an ad closed early grants nothing";
  EXPECT_TRUE(h.Active("PopupSoda"));
  EXPECT_EQ(h.flow().numSoda, 0);
  EXPECT_EQ(game::CurrencyManager::Instance->currentDollar, dollars);

  // An ad layer that grants when told: five cans 0.5 s apart, all of them countable.
  testing_support::RecordingAds granting;
  // The reward is held back until the test calls pending(), which separates asking for the ad from
  // completing it.
  granting.reward = testing_support::RecordingAds::Reward::kHeld;
  machine.rewardedAds = &granting;
  Click(h, "buySodaRwButton");
  EXPECT_EQ(granting.rewarded, std::vector<std::string>{"rwSoda"});
  h.StepSeconds(1);
  EXPECT_TRUE(CansOnFloor(h).empty()) << "nothing before the ad completes";
  // The panel closes and the first can appears within this call, before any frame is stepped.
  granting.pending();
  EXPECT_FALSE(h.Active("PopupSoda"));
  EXPECT_EQ(CansOnFloor(h).size(), 1u);
  // 0.45 s and then 0.1 s straddle the half-second gap, so the second can must come neither early
  // nor late.
  h.StepSeconds(0.45);
  EXPECT_EQ(CansOnFloor(h).size(), 1u);
  h.StepSeconds(0.1);
  EXPECT_EQ(CansOnFloor(h).size(), 2u);
  // The fifth can is due 2 s after the reward; waiting to about 3 s also shows that no sixth
  // follows.
  h.StepSeconds(2.5);
  auto cans = CansOnFloor(h);
  ASSERT_EQ(cans.size(), 5u);
  for (auto* can : cans) can->Interact();
  EXPECT_EQ(h.flow().numSoda, 5) << "no cap at maxSoda";
  EXPECT_GT(h.flow().numSoda, h.flow().maxSoda);
  // The recording ads object is destroyed before the harness, so the machine must not keep
  // pointing at it.
  machine.rewardedAds = &Ads(h);
}

TEST(Soda, DrinkingRefillsHalfTheMaximumAndIsRefusedWithNone) {
  struct Case {
    int sodas;
    float energy;
    float energyAfter;
    int sodasAfter;
  };
  // Maximum 40: half of it comes back, capped at the maximum; a full bar still uses the soda up.
  const Case cases[] = {{0, 10, 10, 0}, {1, 10, 30, 0}, {2, 35, 40, 1}, {1, 40, 40, 0}};
  SceneHarness h;
  h.Step(3);
  auto& flow = h.flow();
  auto* ui = game::UIManager::instance;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sodas << " sodas at " << c.energy);
    flow.numSoda = 0;
    // Sodas are added through PickSoda, so the button's usable state follows the count. With none
    // to add nothing refreshes it, which is why the empty case runs first on a fresh scene.
    for (int i = 0; i < c.sodas; ++i) flow.PickSoda();
    EXPECT_EQ(ui->useSodaUsable, c.sodas != 0);
    SetEnergy(c.energy, 40);
    Click(h, "sodaButton");
    EXPECT_FLOAT_EQ(Energy().currentEnergy, c.energyAfter);
    EXPECT_EQ(flow.numSoda, c.sodasAfter);
    EXPECT_EQ(h.prefs().GetInt("Soda", 0), c.sodasAfter);
    EXPECT_EQ(h.Text("SodaText"), std::to_string(c.sodasAfter));
    EXPECT_EQ(ui->useSodaUsable, c.sodasAfter != 0);
  }

  auto* drink = h.scene().Find("sodaButton")->GetComponent<game::Drink>();
  ASSERT_NE(drink, nullptr);
  drink->High();
  EXPECT_TRUE(h.Active("sodaHighlight"));
  drink->UnHigh();
  EXPECT_FALSE(h.Active("sodaHighlight"));
}

TEST(Soda, TheCountSurvivesARestart) {
  SceneHarness h;
  h.Step(3);
  // Nothing else asks for a save before the restart, so picking up a soda has to store the count
  // itself.
  for (int i = 0; i < 4; ++i) h.flow().PickSoda();
  h.Restart();
  h.Step(3);
  EXPECT_EQ(h.flow().numSoda, 4);
  EXPECT_EQ(h.Text("SodaText"), "4");
  // The button's usable state must be rebuilt from the loaded count, as no soda is picked up after
  // the restart.
  EXPECT_TRUE(game::UIManager::instance->useSodaUsable);
}

}  // namespace
