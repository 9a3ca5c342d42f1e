#include "game/underground/RandomObjectSpawner.h"
#include "game/player/PlayerDigger.h"

#include "engine/terrainkit/TerrainKit.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/prison/CellProps.h"
#include "game/prison/InteractObjs.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/state/EnergyManager.h"
#include "game/underground/Breakable.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

// The player in his cell, turned to look at points through the look component (as a drag
// would leave it), pressing the HUD's controls and keys as a person does.
struct Player {
  SceneHarness& h;
  game::PlayerDigger* digger;
  game::CameraLook* look;
  explicit Player(SceneHarness& s)
      : h(s), digger(game::PlayerDigger::instance), look(s.scene().FindObjectOfType<game::CameraLook>()) {}

  void LookAt(glm::vec3 target) { h.LookAt(target); }
  void Hold(const std::string& node, float seconds) {
    glm::vec2 c = h.scene().Find(node)->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
    h.systems().input.InjectFingerDown(5, c);
    h.StepSeconds(seconds);
    h.systems().input.InjectFingerUp(5, c);
    h.Step(2);
  }
  void Walk(engine::input::Key k, float seconds) {
    h.systems().input.InjectKey(k, true);
    h.StepSeconds(seconds);
    h.systems().input.InjectKey(k, false);
    h.Step(2);
  }
  glm::vec3 pos() const { return digger->transform()->position(); }
};

float GroundY(engine::terrainkit::TerrainKit& kit, glm::vec3 at) {
  auto hit = kit.field().Raycast(at + glm::vec3(0, 1.5f, 0), {0, -1, 0}, 6);
  return hit ? hit->point.y : 99.f;
}

// Past the lessons (a lesson switches off the props it does not teach), at one that turns no view.
void PastTheLessons(engine::PrefStore& p) { p.SetInt("IndexMission", 16); }

// The pen owned and the wall broken; with `shovel` the shovel too.
std::function<void(engine::PrefStore&)> Owning(bool shovel) {
  return [shovel](engine::PrefStore& p) {
    PastTheLessons(p);
    p.SetInt("Pen", 1);
    if (shovel) p.SetInt("Shovel", 1);
  };
}

// Stands the body in the crawl space behind the broken wall, where he comes out of the hole
// (the tunnel trigger gives the jetpack back there).
void IntoTheCrawlSpace(SceneHarness& h, Player& p) {
  h.scene().FindObjectOfType<game::Breakable>()->CallBreak();
  h.StepSeconds(3);
  auto* spot = h.scene().CreateObject("CrawlSpot");
  spot->transform().SetPosition({1.5f, 0.05f, 5.2f});
  p.digger->player->OnRespawn(&spot->transform());
  p.digger->player->SetActiveJetPack(true);
  h.Step(30);
}

TEST(Digging, PenBoxWallTunnelAndTheShaftAllStayAfterARestart) {
  SceneHarness h(PastTheLessons);
  h.Step(5);
  Player p(h);
  ASSERT_NE(p.digger, nullptr);
  EXPECT_EQ(p.digger->curTool, game::ToolType::hand) << "a new player's pen lies under the bed";

  // The pen, from under the bed (a hold on the bed).
  p.LookAt(h.scene().Find("PlayerCell/Bed")->transform().position() + glm::vec3(0, 0.3f, 0));
  ASSERT_TRUE(h.Active("openButton")) << "the bed is a hold object";
  p.Hold("openButton", 1.2f);
  EXPECT_TRUE(p.digger->isClaimedPen);
  EXPECT_TRUE(h.prefs().HasKey("Pen"));

  // The box in front of the hole, slid aside.
  auto* box = h.scene().FindObjectOfType<game::MoveObj>();
  p.LookAt(box->transform()->position() + glm::vec3(0, 0.5f, 0));
  p.Hold("openButton", 1.2f);
  h.StepSeconds(1.2);
  EXPECT_TRUE(box->isOpen);

  // The wall section: five strikes of the pen.
  auto* wall = h.scene().FindObjectOfType<game::Breakable>();
  p.LookAt({1.5f, 0.7f, 4.1f});
  ASSERT_TRUE(h.Active("breakButton")) << "a wall to break under the crosshair";
  p.Hold("breakButton", 4.f);
  EXPECT_TRUE(wall->broke);
  EXPECT_EQ(h.prefs().GetInt("breaked1", 0), 1);
  h.StepSeconds(3);
  EXPECT_FALSE(wall->gameObject()->activeSelf()) << "the pieces are gone";

  // Through the hole (the body crouches in it) into the crawl space behind, where it stands.
  p.LookAt({1.5f, 1.0f, 6.f});
  bool crouched = false;
  h.systems().input.InjectKey(engine::input::Key::W, true);
  for (int i = 0; i < 150; ++i) {
    h.Step();
    crouched = crouched || p.digger->player->Input_Crouch;
  }
  h.systems().input.InjectKey(engine::input::Key::W, false);
  h.Step(30);
  EXPECT_GT(p.pos().z, 4.6f) << "through the hole";
  EXPECT_TRUE(crouched) << "crouched in the hole";
  EXPECT_FALSE(p.digger->player->Input_Crouch) << "and stood up behind it";

  // And down: the shovel-less pen digs the ground of the crawl space.
  auto* kit = h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>();
  glm::vec3 spot{1.25f, -0.05f, 4.9f};  // clear of the shovel lying further in
  float before = GroundY(*kit, spot);
  float energy = game::EnergyManager::Instance->currentEnergy;
  p.LookAt(spot);
  ASSERT_TRUE(h.Active("digButton")) << "diggable ground under the crosshair";
  p.Hold("digButton", 3.f);
  h.Step(2);
  float after = GroundY(*kit, spot);
  EXPECT_LT(after, before - 0.2f) << "the ground went down";
  EXPECT_LT(game::EnergyManager::Instance->currentEnergy, energy);
  EXPECT_GT(h.scene().FindObjectOfType<game::ToiletDirt>()->count, 0);

  h.Restart();
  h.Step(5);
  EXPECT_FALSE(h.scene().FindObjectOfType<game::Breakable>()->gameObject()->activeSelf());
  EXPECT_NEAR(GroundY(*h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>(), spot), after, 1e-4)
      << "the carved ground came back from its files";
  EXPECT_EQ(game::PlayerDigger::instance->curTool, game::ToolType::pen);
}

TEST(Digging, ToolHiddenUnderTheBedAndTakenBack) {
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("Pen", 1);
    PastTheLessons(p);
  });
  h.Step(5);
  Player p(h);
  EXPECT_EQ(p.digger->curTool, game::ToolType::pen);
  auto* bed = h.scene().FindObjectOfType<game::HideBed>();
  p.LookAt(bed->transform()->position() + glm::vec3(0, 0.3f, 0));
  p.Hold("openButton", 1.2f);
  EXPECT_TRUE(p.digger->isHidingTool);
  EXPECT_TRUE(bed->isHiding);
  h.StepSeconds(1);
  auto* holder = p.digger->breakBehaviour->curParObj;
  EXPECT_TRUE(holder->transform().IsChildOf(bed->posHide)) << "the pen lies under the bed";
  // A hidden tool digs nothing.
  int strikes = p.digger->strikes;
  p.digger->OnDigButtonClick();
  h.StepSeconds(1);
  EXPECT_EQ(p.digger->strikes, strikes);

  p.LookAt(bed->transform()->position() + glm::vec3(0, 0.3f, 0));
  p.Hold("openButton", 1.2f);
  EXPECT_FALSE(p.digger->isHidingTool);
  h.StepSeconds(1);
  EXPECT_TRUE(holder->transform().IsChildOf(p.digger->breakBehaviour->parTools)) << "back in the hand";
}

TEST(Digging, TheShaftFollowsHimDownAndTheJetpackLiftsHimOut) {
  SceneHarness h(Owning(true));
  h.Step(5);
  Player p(h);
  // Ground without ores: one in the pit would take the crosshair, and the dig button with it.
  auto* spawner = game::RandomObjectSpawner::Instance;
  ASSERT_NE(spawner, nullptr);
  spawner->objectsToSpawn.clear();
  IntoTheCrawlSpace(h, p);
  for (auto layers = spawner->spawnedObjects; auto& [key, ores] : layers)
    for (game::ItemCollect* ore : ores) spawner->RemoveObject(ore);
  h.Step(2);
  float floorY = p.pos().y;
  // Looking down as far as the view goes, by his toes, with the dig key held: he digs, sinks
  // into his pit and digs on from inside it.
  p.LookAt(p.pos() + glm::vec3(0, -0.3f, 0.35f));
  ASSERT_TRUE(h.Active("digButton"));
  h.systems().input.InjectKey(engine::input::Key::F, true);
  h.StepSeconds(4);
  EXPECT_TRUE(h.Active("digButton")) << "the bottom of his shaft is still within reach";
  h.systems().input.InjectKey(engine::input::Key::F, false);
  h.Step(30);
  float bottom = p.pos().y;
  EXPECT_LT(bottom, floorY - 2.5f) << "he went down with the shaft: " << p.digger->strikes << " strikes";
  EXPECT_GE(p.digger->strikes, 5);

  // From the bottom: up the jetpack, then back toward the hole in the wall, over the floor.
  h.systems().input.InjectKey(engine::input::Key::Space, true);
  EXPECT_TRUE(h.StepUntil([&] { return p.pos().y > floorY + 0.3f; }, 4)) << "the jetpack lifts him up the shaft";
  h.systems().input.InjectKey(engine::input::Key::S, true);
  h.StepSeconds(0.6);
  h.systems().input.InjectKey(engine::input::Key::Space, false);
  h.StepSeconds(0.4);
  h.systems().input.InjectKey(engine::input::Key::S, false);
  h.StepSeconds(1);
  EXPECT_NEAR(p.pos().y, floorY, 0.15f) << "out of the pit, on the floor beside it";
}

// A press at the wrong surface, or a turn between the press and the impact: no strike, no
// energy, no dirt, no refill offer, and the HUD never offered the wrong tool.
TEST(Digging, StrokesAtTheWrongSurfaceOrAfterATurnAwayTouchNothing) {
  SceneHarness h(Owning(true));
  h.Step(5);
  Player p(h);
  auto* wall = h.scene().FindObjectOfType<game::Breakable>();
  auto* toilet = h.scene().FindObjectOfType<game::ToiletDirt>();
  auto& energy = game::EnergyManager::Instance->currentEnergy;
  const glm::vec3 wallAt{1.5f, 0.7f, 4.1f}, cellFloor{1.5f, 0.f, 2.6f};
  float crack = wall->breaking->GetFloat("_OcclusionStrength", 0.f);
  const float startEnergy = energy;
  auto nothingHappened = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(p.digger->strikes, 0);
    EXPECT_FLOAT_EQ(wall->breaking->GetFloat("_OcclusionStrength", 0.f), crack);
    EXPECT_EQ(toilet->count, 0);
    EXPECT_FLOAT_EQ(energy, startEnergy);
    EXPECT_FALSE(h.Active("EnergyDepleted"));
  };

  p.LookAt(cellFloor);
  EXPECT_FALSE(h.Active("breakButton")) << "no break offered at the floor";
  p.digger->OnBreakButtonClick();
  h.StepSeconds(1);
  nothingHappened("the pen's break at the floor");

  auto* box = h.scene().FindObjectOfType<game::MoveObj>();
  box->Open();  // the box hides the wall
  h.StepSeconds(1.2);
  p.LookAt(wallAt);
  EXPECT_FALSE(h.Active("digButton")) << "no dig offered at a wall";
  EXPECT_TRUE(h.Active("breakButton"));
  p.digger->OnDigButtonClick();
  h.StepSeconds(1);
  nothingHappened("a dig at the wall");

  p.digger->OnBreakButtonClick();  // at the wall, then a turn to the floor before the pen lands
  p.LookAt(cellFloor);
  h.StepSeconds(1);
  nothingHappened("a break whose wall left the crosshair before the impact");

  IntoTheCrawlSpace(h, p);
  crack = wall->breaking->GetFloat("_OcclusionStrength", 0.f);
  auto* kit = h.scene().FindObjectOfType<engine::terrainkit::TerrainKit>();
  glm::vec3 ground = p.pos() + glm::vec3(0, -0.05f, 0.6f);
  float groundY = GroundY(*kit, ground);
  p.LookAt(ground);
  ASSERT_TRUE(h.Active("digButton"));
  p.digger->OnDigButtonClick();  // at the ground, then a look up the crawl space
  p.LookAt(p.pos() + glm::vec3(0, 1.2f, 3.f));
  h.StepSeconds(1);
  nothingHappened("a dig whose ground left the crosshair before the impact");
  EXPECT_FLOAT_EQ(GroundY(*kit, ground), groundY);
}

TEST(Digging, AHeldShovelStrikesOncePerSwing) {
  SceneHarness h(Owning(true));
  h.Step(5);
  Player p(h);
  IntoTheCrawlSpace(h, p);
  p.LookAt(p.pos() + glm::vec3(0, -0.3f, 0.35f));
  float energy = game::EnergyManager::Instance->currentEnergy;
  h.systems().input.InjectKey(engine::input::Key::F, true);
  h.StepSeconds(3);
  h.systems().input.InjectKey(engine::input::Key::F, false);
  h.StepSeconds(1);
  // The swing takes 0.6 s at the first level's speed: 180 held frames make at most six
  // strikes, whatever the number of presses.
  EXPECT_GE(p.digger->strikes, 3);
  EXPECT_LE(p.digger->strikes, 6);
  EXPECT_FLOAT_EQ(energy - game::EnergyManager::Instance->currentEnergy, static_cast<float>(p.digger->strikes))
      << "one energy per strike";
  EXPECT_EQ(h.scene().FindObjectOfType<game::ToiletDirt>()->count, p.digger->strikes);
}

}  // namespace
