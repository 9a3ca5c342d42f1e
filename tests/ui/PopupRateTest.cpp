#include "ui/PopupRate.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Controls.h"
#include "tests/engine/render/RenderFixture.h"
#include "engine/ui/UiTestScene.h"
#include "game/flow/FlowManager.h"
#include "game/state/CurrencyManager.h"
#include "game/missions/MissionManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"
#include "harness/TempDir.h"
#include "scenes/PopupsBuilder.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using testing_support::TempDir;
using testing_support::UiTestScene;

// The clock, the HUD keeper, the wallet and the crosshair around the two pop-ups, as the
// gameplay scene has them, on a store of its own.
struct Popups : ::testing::Test {
  TempDir dir;
  std::unique_ptr<engine::PrefStore> store;
  std::unique_ptr<UiTestScene> world;
  game::FlowManager* flow = nullptr;
  game::UIManager* ui = nullptr;
  game::CurrencyManager* currency = nullptr;
  engine::ui::Text *moneyText = nullptr, *dollarText = nullptr;
  testing_support::RecordingSoundFx sounds;

  void SetUp() override {
    std::string err;
    store = engine::PrefStore::Open(dir.path(), &err);
    ASSERT_TRUE(store) << err;
    engine::SetPrefs(store.get());
    world = std::make_unique<UiTestScene>([this](engine::Scene& s, UiTestScene& t) {
      flow = s.CreateObject("FlowManager")->AddComponent<game::FlowManager>();
      ui = s.CreateObject("UIManager")->AddComponent<game::UIManager>();
      ui->cross = t.Element("cross", {634, 354, 12, 12});
      currency = s.CreateObject("CurrencyManager")->AddComponent<game::CurrencyManager>();
      moneyText = t.Element("MoneyText", {1000, 20, 200, 40})->AddComponent<engine::ui::Text>();
      dollarText = t.Element("DollarText", {1000, 70, 200, 40})->AddComponent<engine::ui::Text>();
      currency->moneyText = moneyText;
      currency->DollarText = dollarText;
      t.Element("PopupRate", {340, 180, 600, 360})->SetActive(false);
      scenes::BuildRateAndDoneTut(s, t.canvas, ui);
      ui->sound = &sounds;
      if (ui->rate) ui->rate->sound = &sounds;
    });
    world->Step();
  }
  void TearDown() override {
    world.reset();
    engine::SetPrefs(nullptr);
  }

  engine::Scene& scene() { return *world->rt.activeScene(); }
  bool Active(const char* name) {
    engine::GameObject* o = scene().Find(name);
    return o && o->activeInHierarchy();
  }
  // Taps a control where a finger would: at the centre of the control found by its name.
  void Tap(const std::string& name) {
    engine::GameObject* c = engine::ui::FindControl(scene(), name);
    ASSERT_TRUE(c) << name;
    ASSERT_TRUE(engine::ui::IsControlReachable(*c)) << name;
    world->Tap(0, c->GetComponent<engine::ui::RectWidget>()->ScreenRect().center());
  }
  std::vector<bool> StarsShown() {
    std::vector<bool> shown;
    for (engine::GameObject* s : ui->rate->stars) shown.push_back(s->activeSelf());
    return shown;
  }
};

TEST_F(Popups, RatingPromptStopsTheClockAndTheStarsFollowTheChoice) {
  ASSERT_TRUE(ui->rate);
  ASSERT_EQ(ui->rate->stars.size(), 5u);
  ui->ShowRate();
  EXPECT_TRUE(Active("PopupRate"));
  EXPECT_FALSE(Active("cross"));
  EXPECT_EQ(flow->gameTimeMultiplier, 0.f);
  EXPECT_EQ(ui->rate->index, 4);
  EXPECT_EQ(StarsShown(), std::vector<bool>(5, true));
  float clock = flow->uiElapsedTime;
  world->Step(120);
  EXPECT_EQ(flow->uiElapsedTime, clock) << "no game time passes while the prompt is open";

  struct Case {
    const char* star;
    int index;
    std::vector<bool> shown;
  };
  const Case cases[] = {
      {"rateStar2", 1, {true, true, false, false, false}},
      {"rateStar5", 4, {true, true, true, true, true}},
      {"rateStar1", 0, {true, false, false, false, false}},
      {"rateStar4", 3, {true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    Tap(c.star);
    EXPECT_EQ(ui->rate->index, c.index) << c.star;
    EXPECT_EQ(StarsShown(), c.shown) << c.star;
  }
  ui->rate->OnClickStar(5);
  ui->rate->OnClickStar(-1);
  EXPECT_EQ(ui->rate->index, 3) << "a star that does not exist changes nothing";

  // Opening again starts from five stars.
  Tap("rateLaterButton");
  ui->ShowRate();
  EXPECT_EQ(ui->rate->index, 4);
  EXPECT_EQ(StarsShown(), std::vector<bool>(5, true));
}

TEST_F(Popups, EveryWayOutOfTheRatingPromptRestartsTheClock) {
  struct Case {
    const char* button;
    bool rated;
  };
  for (const Case c : {Case{"rateButton", true}, Case{"rateLaterButton", false}}) {
    SCOPED_TRACE(c.button);
    store->DeleteKey("Rated");
    sounds.buttons = 0;
    ui->ShowRate();
    Tap("rateStar2");  // the choice does not change what happens
    engine::log::EnableCapture(true);
    Tap(c.button);
    auto lines = engine::log::TakeCaptured();
    engine::log::EnableCapture(false);
    EXPECT_FALSE(Active("PopupRate"));
    EXPECT_TRUE(Active("cross"));
    EXPECT_EQ(flow->gameTimeMultiplier, 1.f);
    EXPECT_EQ(sounds.buttons, 1);
    EXPECT_EQ(store->HasKey("Rated"), c.rated);
    bool toldNoReview = std::count(lines.begin(), lines.end(), "rating: no store review on this platform") == 1;
    EXPECT_EQ(toldNoReview, c.rated);
  }
  // Submitting is kept at once: a store opened afresh sees it without another flush.
  std::string err;
  auto reopened = engine::PrefStore::Open(dir.path(), &err);
  ASSERT_TRUE(reopened) << err;
  EXPECT_EQ(reopened->GetInt("Rated"), 1);
}

// A review that answers when the test says so.
struct HeldReview : game::IStoreReview {
  std::function<void()> pending;
  void RateAndReview(std::function<void()> done) override { pending = std::move(done); }
};

TEST_F(Popups, StoreReviewClosesThePromptWhenItEnds) {
  HeldReview review;
  std::function<void()>& pending = review.pending;
  ui->rate->review = &review;
  ui->ShowRate();
  Tap("rateButton");
  EXPECT_TRUE(store->HasKey("Rated"));
  EXPECT_EQ(flow->gameTimeMultiplier, 1.f);
  EXPECT_TRUE(Active("PopupRate")) << "open until the review ends";
  EXPECT_FALSE(Active("cross"));
  ASSERT_TRUE(pending);
  pending();
  EXPECT_FALSE(Active("PopupRate"));
  EXPECT_TRUE(Active("cross"));

  // A review that ends after the scene has gone touches nothing.
  ui->ShowRate();
  Tap("rateButton");
  world.reset();
  pending();
}

TEST_F(Popups, TutorialRewardIsCreditedAtOnceAndShownWhenClaimed) {
  ASSERT_TRUE(ui->uiDoneTut);
  EXPECT_FALSE(Active("UiDoneTut"));
  ui->ShowUiDoneTut();
  EXPECT_TRUE(Active("UiDoneTut"));
  EXPECT_FALSE(Active("cross"));
  EXPECT_EQ(flow->gameTimeMultiplier, 0.f);
  EXPECT_EQ(currency->currentMoney, 70);
  EXPECT_EQ(currency->currentDollar, 50);
  EXPECT_EQ(store->GetInt("CurrentMoney"), 70);
  EXPECT_EQ(store->GetInt("CurrentDollar"), 50);
  EXPECT_EQ(moneyText->text, "20") << "the counters wait for the claim";
  EXPECT_EQ(dollarText->text, "0");
  EXPECT_EQ(scene().Find("DoneTutReward")->GetComponent<engine::ui::Text>()->text, "+50 $   +50 cash");

  Tap("claimDoneTutButton");
  EXPECT_FALSE(Active("UiDoneTut"));
  EXPECT_TRUE(Active("cross"));
  EXPECT_EQ(flow->gameTimeMultiplier, 1.f);
  EXPECT_EQ(sounds.buttons, 1);
  EXPECT_EQ(moneyText->text, "70");
  EXPECT_EQ(dollarText->text, "50");
  EXPECT_EQ(currency->currentMoney, 70) << "claiming credits nothing more";
}

TEST_F(Popups, MissingPanelsNeverFreezeTheGame) {
  // A bare rating panel could not be closed: it shows, but the clock runs on.
  ui->rate = nullptr;
  ui->popupRate = world->Element("BarePopup", {0, 0, 10, 10});
  ui->popupRate->SetActive(false);
  ui->ShowRate();
  EXPECT_TRUE(Active("BarePopup"));
  EXPECT_EQ(flow->gameTimeMultiplier, 1.f);

  // No reward panel: the reward is credited in plain sight and the clock runs on.
  ui->uiDoneTut = nullptr;
  ui->ShowUiDoneTut();
  EXPECT_EQ(flow->gameTimeMultiplier, 1.f);
  EXPECT_TRUE(Active("cross"));
  EXPECT_EQ(currency->currentDollar, 50);
  EXPECT_EQ(dollarText->text, "50");
}

}  // namespace

namespace {

// The prompt as the player sees it: each star is drawn as a five-pointed star, not a square.
class PopupRateLook : public render_test::RenderTest {};

TEST_F(PopupRateLook, StarsAreDrawnAsStars) {
  game::UIManager* ui = nullptr;
  engine::GameObject* canvas = nullptr;
  Load([&](engine::Scene& s) {
    canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    ui = s.CreateObject("UIManager")->AddComponent<game::UIManager>();
    scenes::BuildRateAndDoneTut(s, canvas, ui);
  });
  ASSERT_TRUE(ui->rate);
  ui->ShowRate();
  // The frame is half the reference size, so the canvas draws at half scale: the stars, their
  // places and their fills are doubled to be seen at their designed size.
  for (engine::GameObject* fill : ui->rate->stars)
    for (engine::GameObject* o : {fill, fill->parent()}) {
      auto* w = o->GetComponent<engine::ui::RectWidget>();
      w->offsetMin *= 2.f;
      w->offsetMax *= 2.f;
    }
  Frame();
  auto isStar = [](render_test::Rgba p) { return p.r > 200 && p.g > 150 && p.b < 90; };
  for (engine::GameObject* star : ui->rate->stars) {
    engine::ui::Rect r = star->GetComponent<engine::ui::RectWidget>()->ScreenRect();
    auto at = [&](float fx, float fy) {
      glm::vec2 p = r.min + glm::vec2(fx, fy) * r.size();
      return At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    SCOPED_TRACE(star->name);
    EXPECT_TRUE(isStar(at(0.5f, 0.55f))) << "the body";
    EXPECT_TRUE(isStar(at(0.5f, 0.12f))) << "the top point";
    EXPECT_TRUE(isStar(at(0.14f, 0.41f))) << "the left point";
    for (auto [fx, fy] : {std::pair{0.08f, 0.08f}, {0.92f, 0.08f}, {0.5f, 0.95f}, {0.22f, 0.2f}})
      EXPECT_FALSE(isStar(at(fx, fy))) << "outside the points at " << fx << "," << fy;
  }
}

}  // namespace

namespace {

// In the game: the eat-lunch lesson asks; LATER leaves the game unrated, so the next start asks
// again; RATE is the last time it asks.
TEST(PopupRateInGame, LaterAsksAgainAtTheNextStartAndRatingEndsIt) {
  testing_support::SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 17); });
  h.Step(3);
  ASSERT_EQ(game::MissionManager::instance->missionItems[17].type, game::missionType::interact_eatlunch);
  EXPECT_FALSE(h.Active("PopupRate"));
  game::MissionManager::instance->Check(game::missionType::interact_eatlunch);
  ASSERT_TRUE(h.Active("PopupRate")) << "the lesson done, the prompt asks";
  EXPECT_FLOAT_EQ(h.flow().gameTimeMultiplier, 0);
  h.Tap("rateLaterButton");
  EXPECT_FALSE(h.Active("PopupRate"));
  EXPECT_FLOAT_EQ(h.flow().gameTimeMultiplier, 1);
  EXPECT_FALSE(h.prefs().HasKey("Rated"));

  for (int run = 0; run < 2; ++run) {
    h.Restart();
    h.Step(3);
    EXPECT_TRUE(h.Active("PopupRate")) << "start " << run + 2 << ": not rated yet, so it asks again";
    EXPECT_FLOAT_EQ(h.flow().gameTimeMultiplier, 0);
  }
  h.Tap("rateButton");
  EXPECT_FALSE(h.Active("PopupRate"));
  h.Restart();
  h.Step(3);
  EXPECT_FALSE(h.Active("PopupRate")) << "rated: never again";
  EXPECT_FLOAT_EQ(h.flow().gameTimeMultiplier, 1);
}

}  // namespace
