// What the player sees the world answer with, in the gameplay scene: a pen strike on the wall
// and a dig on the ground throw dust where they land, which settles and dies out; a flush
// swirls the bowl's water down and back and splashes.
#include "engine/fx/Particles.h"
#include "game/fx/FlushWater.h"
#include "game/fx/StrikeDust.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/underground/Breakable.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::SceneHarness;

void LookAt(SceneHarness& h, glm::vec3 target) { h.LookAt(target); }

// Holds a HUD button until one more strike has landed; false if none did within two seconds.
bool StrikeOnce(SceneHarness& h, const std::string& button) {
  auto* digger = game::PlayerDigger::instance;
  int before = digger->strikes;
  glm::vec2 c = h.scene().Find(button)->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
  h.systems().input.InjectFingerDown(5, c);
  bool landed = h.StepUntil([&] { return digger->strikes > before; }, 2.0);
  h.systems().input.InjectFingerUp(5, c);
  return landed;
}

struct Spread {
  int alive = 0;
  float nearest = 1e9f, lowest = 1e9f;
};
Spread Look(const engine::fx::ParticleEmitter& e, glm::vec3 at) {
  Spread s{e.alive()};
  for (int i = 0; i < e.alive(); ++i) {
    s.nearest = std::min(s.nearest, glm::distance(e.particles()[i].position, at));
    s.lowest = std::min(s.lowest, e.particles()[i].position.y);
  }
  return s;
}

TEST(WorldFx, StrikesOnTheWallAndTheGroundRaiseDustThatDiesOut) {
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("IndexMission", 16);
    p.SetInt("Pen", 1);
  });
  h.Step(5);
  auto* dust = h.scene().FindObjectOfType<game::StrikeDust>();
  ASSERT_NE(dust, nullptr);
  ASSERT_NE(dust->emitter(), nullptr);
  ASSERT_EQ(game::PlayerDigger::instance->strikeFx.target(), dust) << "the digger's link found the dust";

  // The box aside, one pen strike on the wall section (its face at z 4.0, the floor at 0).
  auto* box = h.scene().FindObjectOfType<game::MoveObj>();
  box->Open();
  h.StepSeconds(1.5);
  const glm::vec3 wallSpot{1.5f, 0.7f, 4.0f};
  LookAt(h, wallSpot + glm::vec3(0, 0, 0.1f));
  ASSERT_TRUE(StrikeOnce(h, "breakButton"));
  Spread wall = Look(*dust->emitter(), wallSpot);
  EXPECT_GT(wall.alive, 10) << "chips and dust";
  EXPECT_LT(wall.nearest, 0.25f) << "at the hit point";
  h.StepSeconds(1.0);
  EXPECT_GE(Look(*dust->emitter(), wallSpot).lowest, -0.01f) << "the chips land on the floor, not through it";
  h.StepSeconds(2.0);
  EXPECT_EQ(dust->emitter()->alive(), 0) << "settled and gone";

  // Through the broken wall the crawl space's ground: a dig there throws clods.
  auto* wallObj = h.scene().FindObjectOfType<game::Breakable>();
  for (int i = 0; i < 6 && !wallObj->broke; ++i) StrikeOnce(h, "breakButton");
  ASSERT_TRUE(wallObj->broke);
  h.StepSeconds(3.0);
  LookAt(h, {1.5f, 1.0f, 6.f});
  h.systems().input.InjectKey(engine::input::Key::W, true);
  h.StepSeconds(2.5);
  h.systems().input.InjectKey(engine::input::Key::W, false);
  h.Step(30);
  const glm::vec3 groundSpot{1.25f, -0.05f, 4.9f};
  LookAt(h, groundSpot);
  ASSERT_TRUE(h.Active("digButton")) << "diggable ground under the crosshair";
  ASSERT_TRUE(StrikeOnce(h, "digButton"));
  Spread ground = Look(*dust->emitter(), groundSpot);
  EXPECT_GT(ground.alive, 10);
  EXPECT_LT(ground.nearest, 0.3f);
  h.StepSeconds(3.0);
  EXPECT_EQ(dust->emitter()->alive(), 0);
}

TEST(WorldFx, AFlushSwirlsTheWaterDownAndBackAndSplashes) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 16); });
  h.Step(5);
  auto* toilet = h.scene().FindObjectOfType<game::ToiletDirt>();
  ASSERT_NE(toilet, nullptr);
  ASSERT_NE(toilet->particle, nullptr) << "the flush effect is wired";
  auto* flush = toilet->particle->GetComponent<game::FlushWater>();
  auto* splash = toilet->particle->GetComponent<engine::fx::ParticleEmitter>();
  ASSERT_TRUE(flush && flush->water && splash);
  EXPECT_FALSE(toilet->particle->activeSelf()) << "nothing plays before the first flush";
  const glm::vec3 rest = flush->water->localPosition();

  for (int i = 0; i < 7; ++i) toilet->SetHeightDirt();
  toilet->Interact();
  h.Step();
  EXPECT_GT(splash->alive(), 10) << "the splash";
  EXPECT_TRUE(flush->flushing());
  h.StepSeconds(0.8);
  EXPECT_LT(flush->water->localPosition().y, rest.y - 0.003f) << "the water went down";
  EXPECT_LT(flush->water->localScale().x, 0.5f) << "narrowing into the swirl";
  h.StepSeconds(2.5);
  EXPECT_FALSE(flush->flushing());
  EXPECT_NEAR(flush->water->localPosition().y, rest.y, 1e-5f) << "the bowl filled again";
  EXPECT_EQ(splash->alive(), 0);

  // The second flush of the same dirt plays again from its start.
  toilet->Interact();
  h.Step();
  EXPECT_GT(splash->alive(), 10);
  EXPECT_TRUE(flush->flushing());
}

}  // namespace
