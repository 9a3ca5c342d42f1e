// The start-up scenes as the game builds them from assets/data/boot.json.
#include "scenes/BootScenes.h"

#include "audio/AudioManager.h"
#include "engine/core/Log.h"
#include "game/boot/GameManager.h"
#include "harness/SceneHarness.h"
#include "scenes/GameplayScene.h"
#include "ui/SettingsManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::SceneHarness;

// Lines that say the data and the code disagree (a node, an action or a piece missing).
std::string Complaints(const std::vector<std::string>& lines) {
  // Returns the offending lines themselves, so comparing with "" shows them when a test fails. The
  // break keeps a line that matches several signs from being listed twice.
  std::string out;
  for (const auto& l : lines)
    for (const char* sign : {"missing", "boot screen", "scene data", "loading scene:", "main menu:", "not registered"})
      if (l.find(sign) != std::string::npos) {
        out += l + "\n";
        break;
      }
  return out;
}

// The harness is made unstarted because firstScene has to be set before Start reads it.
struct BootScenes : ::testing::Test {
  SceneHarness h{{}, false};
  std::vector<std::string> visited;

  void Start(const char* scene) {
    // Capture goes on before the harness starts, so lines logged while the first scene is built
    // are kept too.
    engine::log::EnableCapture(true);
    h.firstScene = scene;
    h.Start();
  }
  // Capture is switched by free functions, not held by the fixture, so it would otherwise stay on
  // after the test.
  void TearDown() override { engine::log::EnableCapture(false); }
  // Steps until the game is on, noting each scene on the way; false after `limit` seconds.
  bool UntilGame(double limit) {
    return h.StepUntil(
        [&] {
          // The name is noted only when it differs from the last one, so a scene that lasts 200
          // frames gives one entry. The predicate runs before each frame and notes the name before
          // it answers, so the gameplay scene is in the list as well.
          const std::string& name = h.scene().name();
          if (visited.empty() || visited.back() != name) visited.push_back(name);
          return name == scenes::kGameplayScene;
        },
        limit);
  }
};

TEST_F(BootScenes, AStartRunsFromTheSplashThroughTheLoadingScreenWithTipsIntoTheGame) {
  Start(game::kSplashSceneName);
  h.StepSeconds(3);
  EXPECT_GT(h.scene().Find("loadingBar")->GetComponent<engine::ui::Image>()->fillAmount, 0.3f);
  // This wait does not go through UntilGame, so visited is still empty when the loading screen
  // appears and the list checked below has no splash in it.
  ASSERT_TRUE(h.StepUntil([&] { return h.scene().name() == scenes::kLoadingScene; }, 8));
  h.StepSeconds(0.7);  // the first tip has faded in
  EXPECT_TRUE(h.Active("objLoading"));
  EXPECT_FALSE(h.Active("objChooseMap")) << "the built-in start-up goes straight on";
  EXPECT_FALSE(h.Text("tipText").empty());
  ASSERT_TRUE(UntilGame(3));
  EXPECT_EQ(visited, (std::vector<std::string>{scenes::kLoadingScene, scenes::kGameplayScene}));
  EXPECT_NE(h.rt().persistentScene().Find("GameManager"), nullptr) << "it outlives the scenes";
  auto said = engine::log::TakeCaptured();
  EXPECT_NE(std::find(said.begin(), said.end(), "Loading Scene: Loading"), said.end());
  EXPECT_EQ(Complaints(said), "");
}

TEST_F(BootScenes, TheMenusButtonsOpenTheirPanelsThePolicyAddressAndThroughTheSplashTheGame) {
  Start(game::kMainMenuSceneName);
  h.Step();
  EXPECT_TRUE(h.Active("mainMenu"));
  EXPECT_FALSE(h.Active("panelsLayoutScreen"));
  struct Case {
    const char* button;
    const char* panel;
  } cases[] = {{"settingsButton", "settingsPanel"},
               {"rateButton", "ratePanel"},
               {"policyButton", "policyPanel"},
               {"exitButton", "exitPanel"}};
  // Each round must end back on the main menu, since the next button is tapped there. The closing
  // button's name is the panel's plus "No", such as settingsPanelNo.
  for (const Case& c : cases) {
    h.Tap(c.button);
    EXPECT_TRUE(h.Active(c.panel)) << c.button;
    EXPECT_FALSE(h.Active("mainMenu")) << c.button;
    h.Tap(std::string(c.panel) + "No");
    EXPECT_TRUE(h.Active("mainMenu")) << c.panel;
    EXPECT_FALSE(h.Active(c.panel)) << c.panel;
  }
  h.Tap("policyButton");
  // Discards the lines so far, so the address found below can only come from the tap on Yes.
  engine::log::TakeCaptured();
  h.Tap("policyPanelYes");
  auto said = engine::log::TakeCaptured();
  EXPECT_NE(std::find(said.begin(), said.end(), "open address: https://undercell.example.org/privacy"), said.end());
  // Back to the menu, where the play button is.
  h.Tap("policyPanelNo");

  h.Tap("playButton");
  ASSERT_TRUE(UntilGame(8));
  // Tap itself steps three frames, and by then the splash has replaced the menu, so the list
  // begins with the splash.
  EXPECT_EQ(visited, (std::vector<std::string>{game::kSplashSceneName, scenes::kGameplayScene}));
  EXPECT_EQ(Complaints(engine::log::TakeCaptured()), "");
  // The menu's sound player came along and is the game's: the settings' volumes reach it.
  auto* settings = h.scene().FindObjectOfType<game::SettingsManager>();
  ASSERT_NE(settings, nullptr);
  // The cast gives the manager's address as the interface the link holds, so the two pointers
  // compare as the same type.
  EXPECT_EQ(settings->volume.get(), static_cast<game::IVolumeSink*>(game::AudioManager::Instance));
  // Two null pointers would pass the comparison above; this rules that out.
  EXPECT_NE(game::AudioManager::Instance, nullptr);
}

}  // namespace
