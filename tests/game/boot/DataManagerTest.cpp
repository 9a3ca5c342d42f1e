#include "game/boot/DataManager.h"

#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"
#include "harness/Recorders.h"
#include "harness/TempDir.h"
#include "ui/SliderPro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The remote start-up as the loading scene sees it: done when the test says so.
struct FakeStartup : game::IRemoteStartup {
  int inits = 0;
  bool done = false;
  int chooseMode = 0, firstOA = 0, firstSession = 0;
  void Init() override { ++inits; }
  bool IsLoadedDone() const override { return done; }
  int IsShowChooseMode() const override { return chooseMode; }
  int IsShowFirstOA() const override { return firstOA; }
  int FirstSessionOA() const override { return firstSession; }
};

constexpr float kFrame = 1.f / 60;

// A loading scene at build index 0 (the DataManager, its bar, tip, panels and Play button) and
// an empty game at index 1, on a store of its own.
struct Loading : ::testing::Test {
  testing_support::TempDir dir;
  std::unique_ptr<engine::PrefStore> store;
  std::unique_ptr<engine::Runtime> rt;
  engine::tween::TweenSystem tweens;
  FakeStartup startup;
  testing_support::RecordingAds ads;
  testing_support::RecordingAnalytics events;
  game::DataManager* dm = nullptr;

  void SetUp() override {
    std::string err;
    store = engine::PrefStore::Open(dir.path(), &err);
    ASSERT_TRUE(store) << err;
    engine::SetPrefs(store.get());
  }
  void TearDown() override {
    if (rt) {
      rt->RemoveSystem(&tweens);
      rt->Shutdown();
    }
    store->Flush();
    engine::SetPrefs(nullptr);
  }
  void Load(std::vector<std::string> tips = {"one", "two", "three"}, float transDuration = 3) {
    rt = std::make_unique<engine::Runtime>(3);
    rt->AddSystem(&tweens);
    rt->RegisterScene("Loading", [&, tips, transDuration](engine::Scene& s) {
      dm = s.CreateObject("DataManager")->AddComponent<game::DataManager>();
      dm->speed = 60;
      dm->tips = tips;
      dm->transDuration = transDuration;
      dm->init = &startup;
      dm->ads = &ads;
      dm->analytics = &events;
      dm->tipText = s.CreateObject("Tip")->AddComponent<engine::ui::Text>();
      auto* barObj = s.CreateObject("Bar");
      barObj->AddComponent<engine::ui::RectWidget>();
      dm->bar = barObj->AddComponent<game::SliderPro>();
      dm->bar->Fill = s.CreateObject("Fill", barObj)->AddComponent<engine::ui::Image>();
      dm->objLoading = s.CreateObject("Loading");
      dm->objChooseMap = s.CreateObject("ChooseMap");
      dm->objChooseMap->SetActive(false);
      dm->loadingMap = s.CreateObject("LoadingMap");
      dm->loadingMap->SetActive(false);
      dm->playBtn = s.CreateObject("Play")->AddComponent<engine::ui::Button>();
    });
    rt->RegisterScene("Game", [](engine::Scene&) {});
    rt->LoadScene("Loading");
  }
  void Step(double seconds) {
    for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) rt->Frame(kFrame);
  }
  bool InGame() const { return rt->activeScene()->name() == "Game"; }
  // Steps until the game is active (at most `limit` s); the scaled time it became so.
  double UntilGame(double limit) {
    for (long i = 0, n = std::lround(limit / kFrame); i < n && !InGame(); ++i) rt->Frame(kFrame);
    return rt->time.time;
  }
};

TEST_F(Loading, TheBarRunsTo90WhileStartingThenTo100AndTheGameOpensOneSecondAfter90) {
  Load();
  Step(0.1);
  EXPECT_EQ(startup.inits, 1);
  EXPECT_FLOAT_EQ(dm->target, 90);
  Step(2.9);  // 90 units at 60 a second: there by 1.5 s, and no further
  EXPECT_GE(dm->count, 90);
  EXPECT_LT(dm->count, 90 + 60 * kFrame + 1e-3f);
  EXPECT_FLOAT_EQ(dm->bar->Value(), dm->count / 100);
  EXPECT_FALSE(InGame()) << "nothing loads before the start-up is done";

  startup.done = true;
  double readyAt = -1;
  for (int i = 0; i < 200; ++i) {
    rt->Frame(kFrame);
    if (InGame()) break;  // the loading scene and its parts are gone
    if (readyAt < 0 && dm->target == 100) readyAt = rt->time.time;
    EXPECT_FLOAT_EQ(dm->bar->Value(), std::min(dm->count, 100.f) / 100);
  }
  ASSERT_TRUE(InGame());
  ASSERT_GE(readyAt, 0);
  EXPECT_GE(rt->time.time - readyAt, 1.0 - 1e-6) << "no sooner than 1 s after 90 %";
  EXPECT_LT(rt->time.time - readyAt, 1.0 + 3 * kFrame);
  EXPECT_EQ(ads.openAds, 0);
  EXPECT_EQ(ads.firstBannerTries, 1);
  EXPECT_TRUE(ads.forced.empty()) << "no forced ad without the mode screen";
}

TEST_F(Loading, TheModeScreenWaitsForPlayWhichShowsTheForcedAdAndOpensTheGame) {
  startup.chooseMode = 1;
  startup.done = true;
  Load();
  Step(5);
  EXPECT_FALSE(InGame());
  EXPECT_FALSE(dm->objLoading->activeSelf());
  EXPECT_TRUE(dm->objChooseMap->activeSelf());
  EXPECT_FLOAT_EQ(dm->target, 100);
  EXPECT_FLOAT_EQ(dm->bar->Value(), 1.f) << "the bar ran to 100 meanwhile";
  EXPECT_EQ(ads.firstBannerTries, 1);
  EXPECT_TRUE(ads.forced.empty());

  dm->playBtn->onClick.Invoke();
  dm->playBtn->onClick.Invoke();  // a second tap while it loads changes nothing
  EXPECT_EQ(ads.forced, std::vector<std::string>{"btnStart"});
  EXPECT_EQ(events.buttons, std::vector<std::string>{"escape_mode"});
  EXPECT_TRUE(dm->loadingMap->activeSelf());
  double pressed = rt->time.time;
  double opened = UntilGame(3);
  ASSERT_TRUE(InGame());
  EXPECT_GE(opened - pressed, 1.0 - 1e-6);
  EXPECT_EQ(ads.firstBannerTries, 1) << "the first-ads step ran once, at the mode screen";
}

TEST_F(Loading, TheAppOpenAdNeedsTheSwitchAndAnEarlierPlayOrTheFirstSessionSwitch) {
  struct Case {
    int firstOA;
    bool playedBefore;
    int firstSession;
    int openAds;
  } cases[] = {
      {1, false, 0, 0},  // the very first launch: banner only
      {1, true, 0, 1},
      {1, false, 1, 1},
      {0, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstOA << " " << c.playedBefore << " " << c.firstSession);
    if (c.playedBefore)
      store->SetInt("FIRST_PLAY", 1);
    else
      store->DeleteKey("FIRST_PLAY");
    startup = {};
    startup.done = true;
    startup.firstOA = c.firstOA;
    startup.firstSession = c.firstSession;
    ads = {};
    Load();
    UntilGame(3);
    EXPECT_TRUE(InGame());
    EXPECT_EQ(ads.openAds, c.openAds);
    EXPECT_EQ(ads.firstBannerTries, 1);
    rt->RemoveSystem(&tweens);
    rt.reset();
  }
}

TEST_F(Loading, EachTipStaysForTransDurationIncludingItsFadesAndLeavesTheRunsGeneratorAlone) {
  Load({"a", "b", "c"}, 3);
  engine::Random before = rt->random;
  // The moments the tip has faded out are the swaps: one every 3 s, the first after 0.5 s.
  std::vector<double> swaps;
  float last = 1;
  for (int i = 0; i < 60 * 10; ++i) {
    rt->Frame(kFrame);
    float a = dm->tipText->color.a;
    if (a == 0 && last > 0) swaps.push_back(rt->time.time);
    last = a;
    if (!swaps.empty() && a > 0) {
      EXPECT_TRUE(dm->tipText->text == "a" || dm->tipText->text == "b" || dm->tipText->text == "c");
    }
  }
  ASSERT_GE(swaps.size(), 3u);
  EXPECT_NEAR(swaps[0], 0.5, 2 * kFrame);
  for (size_t i = 1; i < swaps.size(); ++i) EXPECT_NEAR(swaps[i] - swaps[i - 1], 3.0, 2 * kFrame) << i;
  // However many tips were drawn, the game after the screen gets the draws the seed gives it.
  EXPECT_EQ(rt->random.Range(0, 1 << 30), before.Range(0, 1 << 30));
}

TEST_F(Loading, TheTestSwitchStoresTheDeveloperMoney) {
  startup.done = true;
  Load();
  dm->isTest = true;  // a scene setting: read once the start-up is done
  Step(0.1);
  EXPECT_EQ(store->GetInt("CurrentMoney", 0), 99999);
}

}  // namespace
