#include "game/missions/DrawLineToTarget.h"
#include "game/missions/TungTungUI.h"
#include "game/missions/TutControl.h"

#include "engine/prefs/PrefStore.h"
#include "game/missions/TutorialTestScene.h"
#include "game/trade/TableSell.h"
#include "harness/SceneHarness.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::TutControl;
using testing_support::TempDir;
using testing_support::TutorialTestScene;

// The shipped tutorial data with an upgrade spot added (the game's has none yet).
nlohmann::json Data() {
  nlohmann::json d = scenes::LoadData("tutorial.json");
  d["spots"]["upgrade"] = {{"at", {2, 0, 3}}, {"radius", 0.5}};
  return d;
}

// One run of the game: the store in `dir` opened, the tutorial built; at the end the store is
// flushed and closed, as at quit.
struct GameRun {
  explicit GameRun(const TempDir& dir) {
    std::string err;
    store = engine::PrefStore::Open(dir.path(), &err);
    EXPECT_TRUE(store) << err;
    engine::SetPrefs(store.get());
    world = std::make_unique<TutorialTestScene>(Data());
    tut = world->parts.tut;
  }
  ~GameRun() {
    world.reset();
    store->Flush();
    engine::SetPrefs(nullptr);
  }
  static bool Shown(const engine::GameObject* o) { return o && o->activeSelf(); }
  bool LineShown() const { return tut->lineTarget->line->gameObject()->activeSelf(); }

  std::unique_ptr<engine::PrefStore> store;
  std::unique_ptr<TutorialTestScene> world;
  TutControl* tut = nullptr;
};

TEST(TutControl, BuiltHiddenWithItsSpots) {
  TempDir dir;
  GameRun run(dir);
  TutControl* t = run.tut;
  ASSERT_EQ(TutControl::Instance, t);
  for (engine::GameObject* o : {t->uiUpgrade1, t->uiUpgrade2, t->uiDrink1, t->uiDrink2}) {
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->activeSelf()) << o->name;
  }
  EXPECT_FALSE(run.LineShown());
  ASSERT_NE(t->posUpgrade, nullptr);
  ASSERT_NE(t->posDrink, nullptr);
  EXPECT_EQ(t->posBoat, nullptr) << "no boat in the data";
  EXPECT_EQ(t->uiBoat1, nullptr) << "nor a banner sending the player to one";
  // The drink spot stands in front of the vending machine (its front faces -x in the world).
  glm::vec3 d = t->posDrink->position();
  EXPECT_NEAR(d.x, 26.45f - 1.1f, 1e-3f);
  EXPECT_NEAR(d.z, 0.8f, 1e-3f);
}

TEST(TutControl, GuideLineEndsAtTheOffsetHeightOverTheSpot) {
  TempDir dir;
  GameRun run(dir);
  run.world->player->SetPosition({1, 1.6f, 2});
  run.tut->posDrink->SetPosition({5, 3, 7});  // a spot up high: the end still lies on the floor
  run.tut->StartTutDrink();
  EXPECT_TRUE(run.LineShown());
  EXPECT_TRUE(GameRun::Shown(run.tut->uiDrink1));
  auto& pts = run.tut->lineTarget->line->points;
  ASSERT_EQ(pts.size(), 2u) << "drawn at once, not a frame late";
  run.world->player->SetPosition({1.5f, 1.6f, 2});
  run.world->Step();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0], glm::vec3(1.5f, 1.6f, 2));
  EXPECT_EQ(pts[1], glm::vec3(5, 0.05f, 7));

  run.tut->OffAll();
  EXPECT_FALSE(run.LineShown());
  EXPECT_EQ(run.tut->lineTarget->target, nullptr);
  EXPECT_FALSE(GameRun::Shown(run.tut->uiDrink1));

  // A hint without a spot shows its banner and no line to nowhere.
  run.tut->posDrink = nullptr;
  run.tut->StartTutDrink();
  EXPECT_TRUE(GameRun::Shown(run.tut->uiDrink1));
  EXPECT_FALSE(run.LineShown());
  run.tut->InteracDrink();
  EXPECT_FALSE(GameRun::Shown(run.tut->uiDrink1));
  EXPECT_EQ(run.store->GetInt("TutDrink"), 1);
}

TEST(TutControl, SecondUpgradeHintShowsOnceInTheGamesLifetime) {
  TempDir dir;
  {
    GameRun run(dir);
    TutControl* t = run.tut;
    t->posUpgrade->gameObject()->SetActive(true);
    t->StartTutUpgrade();
    EXPECT_TRUE(GameRun::Shown(t->uiUpgrade1));
    EXPECT_TRUE(run.LineShown());
    EXPECT_EQ(t->lineTarget->target, t->posUpgrade);

    t->InteracUpgrade();
    EXPECT_EQ(run.store->GetInt("FirstSell"), 1);
    EXPECT_EQ(run.store->GetInt("upgrade1"), 1);
    EXPECT_FALSE(GameRun::Shown(t->uiUpgrade1));
    EXPECT_TRUE(GameRun::Shown(t->uiUpgrade2));
    EXPECT_FALSE(run.LineShown());
    EXPECT_TRUE(t->posUpgrade->gameObject()->activeSelf()) << "the spot goes with the next hint, not this one";

    t->InteracUpgrade();
    EXPECT_FALSE(GameRun::Shown(t->uiUpgrade2)) << "the second time in one run";
    EXPECT_FALSE(t->posUpgrade->gameObject()->activeSelf());
  }
  {
    GameRun run(dir);  // a restart on the same store
    run.tut->posUpgrade->gameObject()->SetActive(true);
    run.tut->StartTutUpgrade();
    run.tut->InteracUpgrade();
    EXPECT_FALSE(GameRun::Shown(run.tut->uiUpgrade2));
    EXPECT_FALSE(run.tut->posUpgrade->gameObject()->activeSelf());
  }
}

TEST(TutControl, DrinkStepWritesItsFlagsAndShowsTheFollowUpOnce) {
  TempDir dir;
  {
    GameRun run(dir);
    run.tut->StartTutDrink();
    run.tut->InteracDrink();
    EXPECT_EQ(run.store->GetInt("TutDrink"), 1);
    EXPECT_EQ(run.store->GetInt("drink1"), 1);
    EXPECT_FALSE(GameRun::Shown(run.tut->uiDrink1));
    EXPECT_TRUE(GameRun::Shown(run.tut->uiDrink2));
    EXPECT_FALSE(run.LineShown());
  }
  {
    GameRun run(dir);
    EXPECT_TRUE(run.store->HasKey("TutDrink")) << "kept across a restart";
    run.tut->InteracDrink();
    EXPECT_FALSE(GameRun::Shown(run.tut->uiDrink2));
  }
}

TEST(TungTungUI, CatchFlashesTheMaskInAndOutAndLeavesItOn) {
  TempDir dir;
  GameRun run(dir);
  game::TungTungUI* tung = run.world->parts.tungTung;
  ASSERT_NE(tung->redMask, nullptr);
  engine::GameObject* mask = tung->redMask->gameObject();
  EXPECT_FALSE(mask->activeSelf());
  EXPECT_FALSE(tung->redMask->raycastTarget) << "the flash must not swallow touches";

  tung->Catch();
  EXPECT_TRUE(mask->activeSelf());
  EXPECT_EQ(tung->redMask->color.a, 0.f);
  // The fades ease out (the tween library's default): half the time covers three quarters.
  run.world->Step(15);  // 0.25 s: half way in
  EXPECT_NEAR(tung->redMask->color.a, 0.75f, 0.05f);
  run.world->Step(15);  // 0.5 s: full
  EXPECT_NEAR(tung->redMask->color.a, 1.f, 0.05f);
  run.world->Step(30);  // 1.0 s: half way out
  EXPECT_NEAR(tung->redMask->color.a, 0.25f, 0.05f);
  run.world->Step(40);
  EXPECT_EQ(tung->redMask->color.a, 0.f);
  EXPECT_TRUE(mask->activeSelf());

  tung->Catch();
  run.world->Step(15);
  tung->Catch();  // a second catch restarts from clear
  EXPECT_EQ(tung->redMask->color.a, 0.f);

  tung->EndCatch();
  EXPECT_FALSE(mask->activeSelf());
  EXPECT_TRUE(tung->popupRevive->activeSelf());
  tung->Tut();
  tung->End();
  EXPECT_TRUE(tung->popupTut->activeSelf());
  EXPECT_TRUE(tung->popupEnd->activeSelf());
  tung->HideTut();
  EXPECT_FALSE(tung->popupTut->activeSelf());
  tung->Tut();
  tung->Catch();
  tung->OffAll();
  for (engine::GameObject* o : {tung->popupRevive, tung->popupEnd, tung->popupTut, mask}) EXPECT_FALSE(o->activeSelf()) << o->name;
}

}  // namespace

namespace {

// In the game: the first takings point at UPGRADES; the panel then asks for a purchase; each
// banner is up before the tap it asks for and goes with it.
TEST(UpgradeHint, FirstSaleStartsItAndEachBannerPrecedesItsTap) {
  testing_support::SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("IndexMission", 16);
    p.SetInt("TotalCapacity", 10);
    p.SetInt("can", 4);
    p.SetInt("CurrentCount", 4);
  });
  h.Step(3);
  game::TableSell* table = h.flow().tableSell;
  table->Interact();
  table->Interact();
  EXPECT_FALSE(h.Active("TutUpgrade1"));
  table->Sell(nullptr);
  EXPECT_TRUE(h.Active("TutUpgrade1")) << "the first sale points at UPGRADES";
  EXPECT_TRUE(h.prefs().HasKey("FirstSell"));
  EXPECT_NE(h.Text("TutUpgrade1").find("UPGRADES"), std::string::npos);

  h.Tap("upgradesButton");
  EXPECT_FALSE(h.Active("TutUpgrade1"));
  EXPECT_TRUE(h.Active("TutUpgrade2")) << "in the panel: what to tap next";
  EXPECT_NE(h.Text("TutUpgrade2").find("UPGRADE on a row"), std::string::npos);
  h.Tap("upgradeBagButton");  // 20 + 10 from the sale covers the first bag level (25)
  EXPECT_EQ(h.prefs().GetInt("updatebag", 0), 1);
  EXPECT_FALSE(h.Active("TutUpgrade2")) << "the purchase it asked for ends it";
  h.Tap("closeUpgrades");

  table->Interact();
  table->Sell(nullptr);
  EXPECT_FALSE(h.Active("TutUpgrade1")) << "only the first takings ever";
}

}  // namespace
