// The name-based chain: the GameManager that outlives scenes, the timed splash, the main menu.
#include "game/boot/GameManager.h"
#include "game/boot/MainMenuController.h"
#include "game/boot/SplashScreenManager.h"

#include "audio/AudioTestScene.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::GameManager;
using testing_support::AudioWorld;

constexpr float kFrame = 1.f / 60;

// Matches a part of a line, so whatever the log puts around the message does not matter.
bool Said(const std::vector<std::string>& lines, const std::string& what) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// SetUp only registers the scenes; each test loads the one it starts from. The builders run on
// each load and point splash, bar and menu at the newest objects, so a copy of these pointers
// taken before a reload must not be used after it.
struct Chain : ::testing::Test {
  AudioWorld w;
  game::SplashScreenManager* splash = nullptr;
  engine::ui::Image* bar = nullptr;
  game::MainMenuController* menu = nullptr;
  // Read by the menu's builder while it runs, so a test has to set it before loading the menu.
  bool menuHasManager = false;

  void SetUp() override {
    w.rt = std::make_unique<engine::Runtime>(1);
    w.rt->AddSystem(&w.audio);
    w.rt->RegisterScene(game::kSplashSceneName, [this](engine::Scene& s) {
      // Each load of the splash adds another manager that asks for "Next". When a different scene
      // follows the splash, the earlier manager's choice has won.
      s.CreateObject("GameManager")->AddComponent<GameManager>()->nextScene = "Next";
      splash = s.CreateObject("Splash")->AddComponent<game::SplashScreenManager>();
      bar = s.CreateObject("Bar")->AddComponent<engine::ui::Image>();
      splash->loadingBar = bar;
    });
    w.rt->RegisterScene("Next", [](engine::Scene&) {});
    w.rt->RegisterScene(game::kGameplaySceneName, [](engine::Scene&) {});
    w.rt->RegisterScene(game::kMainMenuSceneName, [this](engine::Scene& s) {
      game::AssignSounds(*s.CreateObject("AudioManager")->AddComponent<game::AudioManager>(), w.bank);
      if (menuHasManager) s.CreateObject("GameManager")->AddComponent<GameManager>();
      menu = s.CreateObject("Menu")->AddComponent<game::MainMenuController>();
      for (auto** p : {&menu->mainMenu, &menu->ratePanel, &menu->policyPanel, &menu->exitPanel, &menu->settingsPanel,
                       &menu->panelsLayoutScreen})
        *p = s.CreateObject("panel");
      menu->privacyPolicyAddress = "https://example.org/privacy";
    });
  }
  // Capture belongs to the engine's log and not to this fixture, so it is switched off here even
  // when a failed ASSERT leaves a test early.
  void TearDown() override { engine::log::EnableCapture(false); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) w.rt->Frame(kFrame);
  }
  std::string Scene() const { return w.rt->activeScene()->name(); }
};

TEST_F(Chain, ASecondGameManagerDestroysItselfAndTheFirstKeepsItsNextScene) {
  w.rt->LoadScene(game::kSplashSceneName);
  // The raw pointer stays usable through the scene changes below because the first manager's
  // object moves to the persistent scene, as the check after the first frame confirms.
  GameManager* first = GameManager::Instance;
  ASSERT_NE(first, nullptr);
  Step();
  EXPECT_EQ(first->gameObject()->scene(), &w.rt->persistentScene());
  first->LoadGameplay();  // opens the splash again, which builds a second one
  Step();
  EXPECT_EQ(GameManager::Instance, first);
  EXPECT_EQ(first->GetNextScene(), game::kGameplaySceneName) << "not the new splash's value";
  EXPECT_EQ(Scene(), game::kSplashSceneName);
  EXPECT_EQ(w.rt->activeScene()->Find("GameManager"), nullptr) << "the second destroyed its object";
  first->LoadMainMenu();
  Step();
  EXPECT_EQ(first->GetNextScene(), game::kMainMenuSceneName);
}

TEST_F(Chain, TheSplashFillsItsBarOverItsDurationAndOpensTheNextSceneAfter90Percent) {
  engine::log::EnableCapture(true);
  w.rt->LoadScene(game::kSplashSceneName);
  // Set between the load and the first frame, in time for the splash to use it: the marks below
  // fit 2 s.
  splash->splashDuration = 2;
  Step(2);
  EXPECT_TRUE(Said(engine::log::TakeCaptured(), "Loading Scene: Next"));
  // The bar shows 0.9 times the elapsed share of the duration: 0.5 s of 2 s gives 0.9 * 0.25 =
  // 0.225, and 1.75 s gives 0.7875.
  struct Mark {
    double at, fill;
  } marks[] = {{0.5, 0.9 * 0.25}, {1.0, 0.45}, {1.75, 0.9 * 0.875}};
  for (const Mark& m : marks) {
    // Marks are absolute times, so the frames already run are taken off: the first mark is frame
    // 30, two are done, 28 remain.
    Step(static_cast<int>(std::lround(m.at / kFrame) - static_cast<long>(w.rt->time.frameCount)));
    EXPECT_NEAR(bar->fillAmount, m.fill, 0.01) << m.at;
    EXPECT_EQ(Scene(), game::kSplashSceneName) << m.at;
  }
  // The cast cuts 5.99 to 5 frames, from frame 105 to 110 or about 1.83 s, just beyond the 1.8 s
  // that is 90 % of the duration.
  Step(int(0.1 / kFrame));  // past 90 %: the load is at 0.9, so the bar is full and it may activate
  EXPECT_EQ(Scene(), "Next");
  EXPECT_GE(w.rt->time.time, 1.8 - 1e-6);
}

TEST_F(Chain, TheMenuShowsOnePanelAtATimeAndPlayWithoutAGameManagerOnlyClicks) {
  w.rt->LoadScene(game::kMainMenuSceneName);
  Step();
  EXPECT_TRUE(menu->mainMenu->activeSelf());
  EXPECT_FALSE(menu->panelsLayoutScreen->activeSelf());
  using Show = void (game::MainMenuController::*)();
  struct Case {
    Show show;
    engine::GameObject* game::MainMenuController::*panel;
  } cases[] = {{&game::MainMenuController::ShowRatePanel, &game::MainMenuController::ratePanel},
               {&game::MainMenuController::ShowPolicyPanel, &game::MainMenuController::policyPanel},
               {&game::MainMenuController::ShowExitPanel, &game::MainMenuController::exitPanel},
               {&game::MainMenuController::ShowSettingsPanel, &game::MainMenuController::settingsPanel}};
  // The panels open one after another without going back to the menu, so each call also has to
  // hide the panel before it.
  for (const Case& c : cases) {
    (menu->*c.show)();
    EXPECT_FALSE(menu->mainMenu->activeSelf());
    EXPECT_TRUE(menu->panelsLayoutScreen->activeSelf());
    for (const Case& other : cases) EXPECT_EQ((menu->*other.panel)->activeSelf(), other.panel == c.panel);
  }
  menu->GoBackToMainMenu();
  EXPECT_TRUE(menu->mainMenu->activeSelf());
  EXPECT_FALSE(menu->panelsLayoutScreen->activeSelf());

  int clicks = w.rec().CountOf("click");
  menu->OnPlay();
  Step(2);
  EXPECT_EQ(w.rec().CountOf("click"), clicks + 1);
  EXPECT_EQ(Scene(), game::kMainMenuSceneName) << "no GameManager: nothing opens";
  EXPECT_FALSE(w.rt->quitRequested());

  engine::log::EnableCapture(true);
  menu->OnPolicyYesButtonClick();
  EXPECT_TRUE(Said(engine::log::TakeCaptured(), "open address: https://example.org/privacy"));
  menu->ExitGame();
  EXPECT_TRUE(w.rt->quitRequested());
}

TEST_F(Chain, PlayFromTheMenuGoesThroughTheSplashToTheGame) {
  menuHasManager = true;
  w.rt->LoadScene(game::kMainMenuSceneName);
  Step();
  menu->OnPlay();
  Step();
  EXPECT_EQ(Scene(), game::kSplashSceneName);
  // The splash keeps its default duration here. The cast gives 449 frames, about 7.48 s, which has
  // to cover 90 % of that duration.
  Step(int(7.5 / kFrame));
  EXPECT_EQ(Scene(), game::kGameplaySceneName);
}

}  // namespace
