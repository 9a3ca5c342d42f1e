/*
 * Exercises the upgrades panel inside the real gameplay scene, mostly by taps on its controls. A
 * track's saved count of bought levels selects the level its row offers; a purchase checks the
 * money, applies the gain, saves the new count and redraws the row. Those counts live in the
 * settings store, where other sellers write them too, so the tests change them there and reopen
 * the panel to have them read. Restarting the harness and loading the scene again shows what
 * survives a new session.
 */
#include "game/trade/UpdateThings.h"

#include "engine/input/Touch.h"
#include "engine/ui/Controls.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/underground/InventoryManager.h"
#include "harness/SceneHarness.h"
#include "scenes/GameplayScene.h"
#include "scenes/SceneData.h"
#include "scenes/UpgradeData.h"
#include "scenes/UpgradePanelBuilder.h"

#include "game/player/ToolBehaviour.h"

#include <gtest/gtest.h>

namespace {

using game::UpdateThings;
using nlohmann::json;
using testing_support::SceneHarness;
using Before = std::function<void(engine::PrefStore&)>;

// Short tracks with every kind of gain, so each text form and the unlock marker appear.
json TestData() {
  // Starts from the shipped file and replaces only the drill price and the tracks, so the rest of
  // the panel's data stays real.
  json d = scenes::LoadData("upgrades.json");
  d["drillPrice"] = 100;
  d["tracks"] = json::parse(R"({
    "shovelProperties": [{"price": 10, "updateType": "unlock", "updateAmount": 0},
                         {"price": 40, "updateType": "speed", "updateAmount": 20}],
    "bagProperties": [{"price": 25, "updateType": "size", "updateAmount": 2},
                      {"price": 50, "updateType": "size", "updateAmount": 2}],
    "energyProperties": [{"price": 30, "updateType": "size", "updateAmount": 20}],
    "jetpackProperties": [{"price": 40, "updateType": "power", "updateAmount": 10},
                          {"price": 80, "updateType": "power", "updateAmount": 10}]
  })");
  return d;
}

// The real gameplay scene with the panel built on its canvas, the way the game's scene will.
struct Upgrades {
  static constexpr const char* kScene = "GameplayWithUpgrades";
  SceneHarness h;
  UpdateThings* things = nullptr;
  int tutDrinks = 0;

  // Kept in the fixture because the scene callback reads it whenever the scene is built, after a
  // restart as well.
  json data = TestData();

  // The order matters: the harness exists first, then the data is stored, and only then does Load
  // build the scene from both.
  explicit Upgrades(Before before = {}, json d = TestData()) : h(std::move(before)), data(std::move(d)) { Load(); }
  // The settings survive, while the scene objects do not: things is set anew by Load, and pointers
  // a test took earlier must be looked up again.
  void Restart(Before before = {}) {
    h.Restart(std::move(before));
    Load();
  }
  void Load() {
    // Counts the tutorial starts since the latest load, so a zero after a restart means it did not
    // start again.
    tutDrinks = 0;
    // The callback holds this, so the fixture must stay at its address while the scene can still
    // be loaded.
    h.rt().RegisterScene(kScene, [this](engine::Scene& s) {
      scenes::BuildGameplay(s);
      const json& d = data;
      // Once the gameplay scene builds the panel itself, only its data is replaced.
      things = s.FindObjectOfType<UpdateThings>();
      if (!things) {
        things = scenes::BuildUpgradePanel(s, s.Find("Canvas"), d);
      } else {
        const json& t = d["tracks"];
        things->data = {scenes::ParseTrack(t["shovelProperties"]), scenes::ParseTrack(t["bagProperties"]),
                        scenes::ParseTrack(t["energyProperties"]), scenes::ParseTrack(t["jetpackProperties"])};
        things->drillPrice = d["drillPrice"];
      }
      // Hooked up while the scene is being built, before its first frame, so no start of the
      // tutorial can be missed.
      if (things) things->startTutDrink = [this] { ++tutDrinks; };
    });
    h.rt().LoadScene(kScene);
    // One frame lets the new components start before a test touches them.
    h.Step();
  }
  // A press and release at a HUD control's centre, by the mouse or a finger alike.
  void Tap(const std::string& node, int finger = 7) {
    auto* o = h.scene().Find(node);
    // A failed assertion leaves only this helper, so the calling test carries on with its next
    // line.
    ASSERT_NE(o, nullptr) << node;
    glm::vec2 c = o->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
    h.systems().input.InjectFingerDown(finger, c);
    // Press and release get a frame each, so the controls see them as two separate events.
    h.Step();
    h.systems().input.InjectFingerUp(finger, c);
    h.Step();
  }
  // The rows are filled from the saved counts on opening, so a count changed behind the panel's
  // back shows only after this.
  void Reopen() {
    things->Close();
    things->Open();
  }
  // The bar shows bought levels over all levels of the track: one of two gives 0.5.
  float Fill(const std::string& row) {
    return h.scene().Find("upgrade" + row + "Fill")->GetComponent<engine::ui::Image>()->fillAmount;
  }
  int Money() { return game::CurrencyManager::Instance->currentMoney; }
};

// Builds the settings step for a run with m coins. The further step runs last, so it could also
// override the amount.
Before Money(int m, Before more = {}) {
  return [m, more](engine::PrefStore& p) {
    p.SetInt("CurrentMoney", m);
    if (more) more(p);
  };
}

TEST(UpdateThings, TheShippedDataBuildsEveryPartAndEveryLevel) {
  json file = scenes::LoadData("upgrades.json");
  Upgrades u({}, file);
  ASSERT_NE(u.things, nullptr);
  // Comparing the sizes catches an entry that the parser drops, which would shift all the levels
  // after it against the saved counts.
  for (const char* t : {"shovelProperties", "bagProperties", "energyProperties", "jetpackProperties"})
    EXPECT_EQ(scenes::ParseTrack(file["tracks"][t]).size(), file["tracks"][t].size()) << t << ": a level was skipped";
  EXPECT_EQ(u.things->bagProperties.front().updateType, game::UpdateType::size);
  EXPECT_EQ(u.things->jetpackProperties.front().updateType, game::UpdateType::power);
  EXPECT_GT(u.things->drillPrice, 0);
  for (auto* row : {u.things->upgradeShovelItem, u.things->upgradeBagItem, u.things->upgradeEnergyItem,
                    u.things->upgradeJetpackItem}) {
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->fill && row->price && row->description) << row->gameObject()->name;
  }
  EXPECT_TRUE(u.things->upgradeShovelItem->normalUpdate && u.things->upgradeShovelItem->unlock);
  EXPECT_TRUE(u.things->panel && u.things->priceEnergy && u.things->drillButton && u.things->drillPriceText &&
              u.things->unlockDrillButton && u.things->noMoney);
  EXPECT_TRUE(u.things->currencyManager && u.things->energyManager && u.things->inventoryManager &&
              u.things->moveControl && u.things->hud && u.things->setClock);
  // These controls are looked up by name, so renaming one in the scene breaks its lookup and not
  // the build.
  for (const char* b : {"upgradesButton", "closeUpgrades", "upgradeShovelButton", "upgradeBagButton",
                        "upgradeEnergyButton", "upgradeJetpackButton", "refillButton", "unlockDrillButton"})
    EXPECT_NE(engine::ui::FindControl(u.h.scene(), b), nullptr) << b;
  EXPECT_FALSE(u.h.Active("UpgradePanel"));
  EXPECT_FALSE(u.h.Active("drillButton"));
}

TEST(UpdateThings, RowsShowTheNextLevelsPriceAndGainFromTheSavedCount) {
  Upgrades u;
  ASSERT_NE(u.things, nullptr);
  u.Tap("upgradesButton");
  ASSERT_TRUE(u.h.Active("UpgradePanel"));
  // The saved count serves as the index of the next level. With shovel at 1, the second entry is
  // shown, 40$ and speed(+20%), with the bar at 1 / 2; at 2 nothing is left and both texts read
  // Max. The energy track has a single level, so 1 already completes it.
  struct Case {
    const char* key;
    int saved;
    const char* row;
    float fill;
    const char* price;
    const char* description;
    int unlockShown;  // shovel row only: 1 unlock marker, 0 ordinary marker, -1 not checked
  } cases[] = {
      {"updateshovel", 0, "Shovel", 0.f, "10$", "unlock(+0%)", 1},
      {"updateshovel", 1, "Shovel", 0.5f, "40$", "speed(+20%)", 0},
      {"updateshovel", 2, "Shovel", 1.f, "Max", "Max", 0},
      {"updatebag", 1, "Bag", 0.5f, "50$", "size(+2)", -1},
      {"updatejetpack", 0, "Jetpack", 0.f, "40$", "power(+10%)", -1},
      {"updateenergy", 1, "Energy", 1.f, "Max", "Max", -1},
      {"updatebag", 7, "Bag", 1.f, "Max", "Max", -1},     // past the end: complete
      {"updatebag", -3, "Bag", 0.f, "25$", "size(+2)", -1},  // unreadable count: the first level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.saved));
    u.h.prefs().SetInt(c.key, c.saved);  // as a prisoner or an earlier game left it
    // The panel is already open, so without this the row would keep the texts of the case before.
    u.Reopen();
    std::string row = c.row;
    EXPECT_FLOAT_EQ(u.Fill(row), c.fill);
    EXPECT_EQ(u.h.Text("upgrade" + row + "Price"), c.price);
    EXPECT_EQ(u.h.Text("upgrade" + row + "Description"), c.description);
    if (c.unlockShown >= 0) {
      EXPECT_EQ(u.h.Active("upgradeShovelUnlock"), c.unlockShown == 1);
      EXPECT_EQ(u.h.Active("upgradeShovelNormal"), c.unlockShown == 0);
    }
  }
}

TEST(UpdateThings, RefusedPurchasesChangeNothingButTheAlert) {
  // Twenty coins are fewer than the price of each level tried below, while completed tracks must
  // not even compare prices.
  Upgrades u(Money(20));
  auto* bag = game::InventoryManager::Instance;
  auto* energy = game::EnergyManager::Instance;
  auto* move = u.h.scene().FindObjectOfType<game::MovementController>();
  u.Tap("upgradesButton");
  struct Case {
    const char* row;
    const char* key;
    int saved;
    bool alert;  // false: the track is complete and its button does nothing at all
  } cases[] = {
      {"Bag", "updatebag", 0, true},  // 25 > 20
      {"Energy", "updateenergy", 0, true},
      {"Jetpack", "updatejetpack", 0, true},
      {"Shovel", "updateshovel", 1, true},  // 40 > 20
      {"Bag", "updatebag", 2, false},
      {"Energy", "updateenergy", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(c.saved));
    u.h.prefs().SetInt(c.key, c.saved);
    u.Reopen();
    // Both notes are hidden first, so one that shows after the tap was raised by this case and is
    // not left over from the last.
    u.h.scene().Find("AlertMoney")->SetActive(false);
    u.h.scene().Find("upgradeNoMoney")->SetActive(false);
    std::string row = c.row;
    std::string price = u.h.Text("upgrade" + row + "Price");
    // Capacity, energy and jetpack force are all noted each time, so a refusal that touches
    // another row's value is caught as well.
    int capacity = bag->totalCapacity;
    float maxEnergy = energy->maxEnergy, force = move->jetpackForce;

    u.Tap("upgrade" + row + "Button");
    EXPECT_EQ(u.h.Active("AlertMoney"), c.alert);
    EXPECT_EQ(u.h.Active("upgradeNoMoney"), c.alert) << "the panel's own note, drawn above it";
    EXPECT_EQ(u.Money(), 20);
    // A refused purchase must leave the saved count exactly as it was, or the row would offer the
    // wrong level on the next opening.
    EXPECT_EQ(u.h.prefs().GetInt(c.key, -1), c.saved);
    EXPECT_EQ(bag->totalCapacity, capacity);
    EXPECT_EQ(energy->maxEnergy, maxEnergy);
    EXPECT_EQ(move->jetpackForce, force);
    EXPECT_EQ(u.h.Text("upgrade" + row + "Price"), price);
    if (!c.alert) {
      EXPECT_EQ(u.h.Text("upgrade" + row + "Description"), "Max");
    }
  }
  // The last case was a completed track and raised nothing, so the alert has to be provoked again
  // before closing can clear it.
  u.h.prefs().SetInt("updatebag", 0);
  u.Reopen();
  u.Tap("upgradeBagButton");  // 25 > 20 again
  ASSERT_TRUE(u.h.Active("AlertMoney"));
  u.Tap("closeUpgrades");
  EXPECT_FALSE(u.h.Active("AlertMoney")) << "the alert raised here goes with the panel";
  EXPECT_TRUE(u.h.Active("cross"));
}

TEST(UpdateThings, BuyingABagLevelRaisesCapacityAndSharesItsCountWithTheBagPrisoner) {
  // An unreadable count buys the first level.
  Upgrades u(Money(100, [](engine::PrefStore& p) { p.SetInt("updatebag", -3); }));
  auto* bag = game::InventoryManager::Instance;
  int capacity = bag->totalCapacity;
  u.Tap("upgradesButton");
  u.Tap("upgradeBagButton");
  // The count of -3 is treated as 0: the first level costs 25 of the 100 coins, adds 2 to the
  // capacity, and the count is saved as 1, not -2.
  EXPECT_EQ(bag->totalCapacity, capacity + 2);
  EXPECT_EQ(u.h.prefs().GetInt("TotalCapacity", -1), capacity + 2);
  EXPECT_EQ(u.h.prefs().GetInt("updatebag", -1), 1);
  EXPECT_EQ(u.Money(), 75);
  EXPECT_EQ(u.h.Text("upgradeBagPrice"), "50$") << "the row is drawn again at once";
  EXPECT_FLOAT_EQ(u.Fill("Bag"), 0.5f);

  // Two is the whole length of the bag track, so the open panel has nothing left to sell.
  u.h.prefs().SetInt("updatebag", 2);  // the bag prisoner sold the next level
  u.Reopen();
  EXPECT_EQ(u.h.Text("upgradeBagPrice"), "Max");
  u.Tap("upgradeBagButton");
  EXPECT_EQ(u.Money(), 75);

  u.Restart();
  // Still only 2 more: the count written by hand marks a level as sold but adds no capacity by
  // itself.
  EXPECT_EQ(game::InventoryManager::Instance->totalCapacity, capacity + 2);
  u.things->Open();
  EXPECT_EQ(u.h.Text("upgradeBagDescription"), "Max");
}

TEST(UpdateThings, EachTrackAppliesItsGainAndJetpackLevelsCompound) {
  Upgrades u(Money(500));
  auto* energy = game::EnergyManager::Instance;
  auto* move = u.h.scene().FindObjectOfType<game::MovementController>();
  // A round starting force makes compounding easy to see: 100 becomes 110 and then 121, where two
  // plain steps would give 120.
  move->jetpackForce = 100;
  int capacity = game::InventoryManager::Instance->totalCapacity;
  float maxEnergy = energy->maxEnergy;
  u.Tap("upgradesButton");

  u.Tap("upgradeJetpackButton");
  u.Tap("upgradeJetpackButton");
  EXPECT_NEAR(move->jetpackForce, 121.f, 1e-3f) << "10% of 110 on top of 110, not 10% of 100 twice";
  // The resulting force is saved next to the count of levels, so both have to be kept in step.
  EXPECT_NEAR(u.h.prefs().GetFloat("jetpackForce", 0), 121.f, 1e-3f);
  EXPECT_EQ(u.h.prefs().GetInt("updatejetpack", -1), 2);

  u.Tap("upgradeEnergyButton");
  EXPECT_EQ(energy->maxEnergy, maxEnergy + 20);
  EXPECT_EQ(u.h.Text("EnergyAddedText"), "Max Energy +20");
  EXPECT_EQ(u.h.prefs().GetInt("updateenergy", -1), 1);

  auto* shovel = u.h.scene().FindObjectOfType<game::ShovelBehavior>();
  // Read before the purchase, because the gain is checked only as an increase and not against a
  // fixed size.
  const float size = shovel->size;
  u.Tap("upgradeShovelButton");
  // Buying here moves two saved values: the track's own count and the level of the tool itself.
  EXPECT_EQ(u.h.prefs().GetInt("updateshovel", -1), 1);
  EXPECT_EQ(u.h.prefs().GetInt("shovel_tool", -1), 1) << "the shovel's next level, as the shovel prisoner sells it";
  EXPECT_GT(shovel->size, size) << "it digs wider";
  // Guards against a gain landing on the wrong track, as no bag level was bought here.
  EXPECT_EQ(game::InventoryManager::Instance->totalCapacity, capacity);
  EXPECT_EQ(u.Money(), 500 - 40 - 80 - 30 - 10);
}

TEST(UpdateThings, RefillChargesTheShownPriceAndThenShowsFull) {
  Upgrades u(Money(4, [](engine::PrefStore& p) {
    p.SetFloat("maxEnergy", 100);
    p.SetFloat("currentEnergy", 10);
  }));
  auto* energy = game::EnergyManager::Instance;
  u.Tap("upgradesButton");
  EXPECT_EQ(u.h.Text("refillPrice"), "3$") << "90 missing, 30 a coin, rounded up";
  u.Tap("refillButton");
  EXPECT_FLOAT_EQ(energy->currentEnergy, 100);
  EXPECT_EQ(u.h.Text("refillPrice"), "Full");
  // Four coins less the three charged leave one, which is what makes the second refill below too
  // dear.
  EXPECT_EQ(u.Money(), 1);
  u.Tap("refillButton");
  EXPECT_EQ(u.Money(), 1) << "nothing missing, nothing charged";

  // Fifty missing at 30 a coin is 1.67, rounded up to 2, and only one coin is left. The refusal
  // must leave both the energy and the shown price alone.
  energy->UseEnergy(50);
  u.Reopen();
  EXPECT_EQ(u.h.Text("refillPrice"), "2$");
  u.Tap("refillButton");
  EXPECT_TRUE(u.h.Active("AlertMoney"));
  EXPECT_FLOAT_EQ(energy->currentEnergy, 50);
  EXPECT_EQ(u.h.Text("refillPrice"), "2$");
}

TEST(UpdateThings, UnlockingTheDrillShowsItsButtonForGood) {
  // Sixty coins do not reach the price of 100, so the first try has to leave no trace, not even a
  // saved key.
  Upgrades u(Money(60));
  u.Tap("upgradesButton");
  EXPECT_FALSE(u.h.Active("drillButton"));
  EXPECT_EQ(u.h.Text("drillPrice"), "100$");
  u.Tap("unlockDrillButton");
  EXPECT_FALSE(u.h.Active("drillButton"));
  EXPECT_FALSE(u.h.prefs().HasKey("drillUnlocked"));

  // Brings the balance to 60 + 90 = 150, so paying 100 leaves the 50 checked below.
  game::CurrencyManager::Instance->AddMoneyNoUi(90);
  u.Tap("unlockDrillButton");
  EXPECT_TRUE(u.h.Active("drillButton"));
  EXPECT_EQ(u.h.prefs().GetInt("drillUnlocked", 0), 1);
  EXPECT_EQ(u.Money(), 50);
  EXPECT_EQ(u.h.Text("drillPrice"), "Unlocked");
  EXPECT_FALSE(u.h.Active("unlockDrillButton"));
  // The button is hidden by now, so the call goes straight to the method, which has to refuse a
  // second payment on its own.
  u.things->UnlockDrill();
  EXPECT_EQ(u.Money(), 50) << "paid once";

  u.Restart();
  // Checked before the panel is opened: the saved unlock has to be applied when the scene starts.
  EXPECT_TRUE(u.h.Active("drillButton"));
  u.things->Open();
  EXPECT_EQ(u.h.Text("drillPrice"), "Unlocked");
  EXPECT_FALSE(u.h.Active("unlockDrillButton"));
}

TEST(UpdateThings, OpensAndClosesByMouseAsAModalPanelThatCoversTheHudBeneath) {
  Upgrades u;
  // The take prompt's place lies under the open panel; the game hides the prompt every frame
  // nothing is targeted, so it is shown just before each look.
  auto* take = u.h.scene().Find("collectButton");
  // Hides the prompt again after asking, so the next frame finds it as the game left it.
  auto reachable = [take] {
    take->SetActive(true);
    bool r = engine::ui::IsControlReachable(*take);
    take->SetActive(false);
    return r;
  };
  // Shows that the prompt can be reached while the panel is closed; otherwise the later refusal
  // would prove nothing.
  ASSERT_TRUE(reachable());
  u.Tap("upgradesButton", engine::input::kMouseFingerId);
  ASSERT_TRUE(u.h.Active("UpgradePanel"));
  EXPECT_FLOAT_EQ(u.h.flow().gameTimeMultiplier, 0) << "the clock stands still";
  EXPECT_FALSE(u.h.Active("cross"));
  EXPECT_FALSE(reachable());

  // A drag across the panel stays on the panel: the view does not turn.
  auto* look = u.h.scene().FindObjectOfType<game::CameraLook>();
  // Moves a finger from x = 640 to 760 in ten steps of 12, with a frame after each, and returns
  // how far the view's target yaw turned meanwhile.
  auto drag = [&] {
    float yaw = look->targetHorizontalRot;
    auto& in = u.h.systems().input;
    in.InjectFingerDown(3, {640, 520});
    u.h.Step();
    for (int i = 1; i <= 10; ++i) {
      in.InjectFingerMove(3, {640.f + 12.f * i, 520});
      u.h.Step();
    }
    in.InjectFingerUp(3, {760, 520});
    u.h.Step();
    return look->targetHorizontalRot - yaw;
  };
  EXPECT_FLOAT_EQ(drag(), 0.f);

  u.Tap("closeUpgrades", engine::input::kMouseFingerId);
  EXPECT_FALSE(u.h.Active("UpgradePanel"));
  EXPECT_FLOAT_EQ(u.h.flow().gameTimeMultiplier, 1);
  EXPECT_TRUE(u.h.Active("cross"));
  EXPECT_TRUE(reachable());
  EXPECT_NE(drag(), 0.f) << "the same drag on the free screen turns the view";
}

TEST(UpdateThings, TheDrinkTutorialStartsOnTheFirstCloseEver) {
  Upgrades u;
  // Such a call must not use up the one start of the tutorial, so neither the counter nor the
  // saved key may change.
  u.things->Close();  // closing a panel that is not open is no close
  EXPECT_EQ(u.tutDrinks, 0);
  EXPECT_FALSE(u.h.prefs().HasKey("TutDrink"));
  u.Tap("upgradesButton");
  EXPECT_EQ(u.tutDrinks, 0) << "opening does not start it";
  u.Tap("closeUpgrades");
  EXPECT_EQ(u.tutDrinks, 1);
  // The key is what limits the tutorial to one start, both within a session and after the restart
  // below.
  EXPECT_EQ(u.h.prefs().GetInt("TutDrink", 0), 1);
  u.Tap("upgradesButton");
  u.Tap("closeUpgrades");
  EXPECT_EQ(u.tutDrinks, 1);

  u.Restart();
  u.Tap("upgradesButton");
  u.Tap("closeUpgrades");
  // Loading reset the counter, so zero means this close started nothing.
  EXPECT_EQ(u.tutDrinks, 0) << "kept across a restart";
}

}  // namespace
