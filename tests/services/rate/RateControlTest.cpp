/*
 * Plays the rating prompt through the real scene, with a RateControl whose opener only notes the
 * address. The control is added before the scene is built, the prompt is answered by taps, and
 * restarts show what the stored preferences remember.
 */
#include "services/rate/RateControl.h"

#include "engine/core/Log.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The game as a player meets it: the prompt at a start after the eat-lunch lesson, RATE pressed.
struct RatedGame {
  std::vector<std::string> opened;
  std::string address = "https://store.example.org/undercell";
  testing_support::SceneHarness h{{}, false};

  RatedGame() {
    // The address is read when this hook runs, not when it is set, so a test can still clear it
    // before Start. The hooks hold `this`, so the object has to stay where it is.
    h.beforeScene = [this](engine::Runtime& rt) {
      auto* rc = rt.persistentScene().CreateObject("RateControl")->AddComponent<services::RateControl>();
      rc->storeAddress = address;
      rc->open = [this](std::string_view a) {
        opened.emplace_back(a);
        return true;
      };
    };
  }
  void Start() {
    h.Start([](engine::PrefStore& p) { p.SetInt("FirstRate", 1); });
    h.Step(3);
  }
};

TEST(RateControl, RateOpensTheConfiguredStorePageOnceAndThePromptNeverReturns) {
  RatedGame g;
  g.Start();
  ASSERT_TRUE(g.h.Active("PopupRate"));
  g.h.Tap("rateLaterButton");
  EXPECT_TRUE(g.opened.empty()) << "LATER opens nothing";
  // LATER leaves no lasting mark, so the prompt is back after a restart; only RATE sets "Rated".
  g.h.Restart();
  g.h.Step(3);
  ASSERT_TRUE(g.h.Active("PopupRate"));
  g.h.Tap("rateButton");
  EXPECT_EQ(g.opened, std::vector<std::string>{g.address});
  EXPECT_FALSE(g.h.Active("PopupRate"));
  // Closing the prompt has to leave the game at normal speed.
  EXPECT_FLOAT_EQ(g.h.flow().gameTimeMultiplier, 1);
  EXPECT_EQ(g.h.prefs().GetInt("Rated"), 1);
  for (int run = 0; run < 2; ++run) {
    g.h.Restart();
    g.h.Step(3);
    EXPECT_FALSE(g.h.Active("PopupRate")) << "rated: never asked again";
  }
  EXPECT_EQ(g.opened.size(), 1u);
}

TEST(RateControl, NoStoreAddressIsAnErrorLineAndThePromptStillCloses) {
  RatedGame g;
  g.address.clear();
  engine::log::EnableCapture(true);
  g.Start();
  g.h.Tap("rateButton");
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_TRUE(g.opened.empty());
  EXPECT_FALSE(g.h.Active("PopupRate"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "rating: no store address (storeAddress in boot.json); nothing opened"),
            lines.end());
}

}  // namespace
