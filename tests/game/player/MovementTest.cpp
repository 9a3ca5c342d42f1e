#include "game/player/MovementController.h"

#include "game/missions/MissionManager.h"
#include "game/player/CameraLook.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::MovementController;
using testing_support::SceneHarness;

struct Player {
  SceneHarness& h;
  MovementController* move;
  engine::ui::Joystick* stick;
  explicit Player(SceneHarness& harness)
      : h(harness),
        move(harness.scene().FindObjectOfType<MovementController>()),
        stick(harness.scene().FindObjectOfType<engine::ui::Joystick>()) {
    // The cell is small and its door shut: walk the long corridor instead, facing along it (+x).
    glm::vec3 corridor{-1.5f, 0.02f, -1.2f};
    move->transform()->SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    if (auto* look = move->gameObject()->GetComponent<game::CameraLook>())
      look->targetHorizontalRot = look->currentHorizontalRot = 90.f;
    move->m_CharacterController->Teleport(corridor);
    harness.Step(10);
  }
  glm::vec3 pos() const { return move->transform()->position(); }
  // Holds or releases a desktop key: the keys feed the joystick's axes.
  void Key(engine::input::Key k, bool down) { h.systems().input.InjectKey(k, down); }
  float horizontalDistanceFrom(glm::vec3 p) const { return glm::length(glm::vec2(pos().x - p.x, pos().z - p.z)); }
};

TEST(Movement, WalksAtTheRunSpeedAndStopsWhenReleased) {
  SceneHarness h;
  h.Step(10);  // settle on the floor
  Player p(h);
  ASSERT_TRUE(p.move && p.stick);
  EXPECT_TRUE(p.move->m_CharacterController->isGrounded());
  glm::vec3 start = p.pos();
  p.Key(engine::input::Key::W, true);
  h.StepSeconds(2);
  float walked = p.horizontalDistanceFrom(start);
  // Run speed 3 m/s, reached after a short ramp (speed change rate 10/s).
  EXPECT_GT(walked, 5.4f);
  EXPECT_LT(walked, 6.0f);
  EXPECT_NEAR(p.pos().y, start.y, 1e-3) << "stays on the floor";
  EXPECT_TRUE(p.move->m_CharacterController->isGrounded());
  EXPECT_NEAR(p.move->_verticalVelocity, -2, 0.2f) << "pressed to the ground, never lower";

  p.Key(engine::input::Key::W, false);
  h.Step();
  // The first frame without input eases the speed down, but a released stick gives no
  // direction, so the body stops at once and the speed snaps to 0 on the next frame.
  EXPECT_GT(p.move->_speed, 0.f);
  EXPECT_LT(p.move->_speed, p.move->m_RunSpeed);
  h.Step(2);
  EXPECT_EQ(p.move->_speed, 0.f);
  glm::vec3 rest = p.pos();
  h.StepSeconds(1);
  EXPECT_LT(p.horizontalDistanceFrom(rest), 1e-4);
}

TEST(Movement, StopsAtAWallAndSlidesAlongItWhenWalkingAtAnAngle) {
  SceneHarness h;
  h.Step(10);
  Player p(h);  // facing +x along the corridor; the outer wall runs along x on the right (-z)
  glm::vec3 start = p.pos();
  p.Key(engine::input::Key::D, true);
  h.StepSeconds(2);
  glm::vec3 atWall = p.pos();
  EXPECT_LT(atWall.z, start.z - 1.0f) << "walked up to the wall";
  EXPECT_GT(atWall.z, -3.0f) << "and not through it";
  EXPECT_NEAR(atWall.x, start.x, 0.1f);
  h.StepSeconds(0.5);
  EXPECT_NEAR(p.pos().z, atWall.z, 0.01f) << "pressing on stands still";

  p.Key(engine::input::Key::W, true);  // now diagonally into the wall
  h.StepSeconds(1);
  p.Key(engine::input::Key::W, false);
  p.Key(engine::input::Key::D, false);
  // The speed follows the capsule's own speed, which along a wall is the slide's share only,
  // so the slide settles slower than the run speed; what matters is that it moves.
  EXPECT_GT(p.pos().x - atWall.x, 0.6f) << "slides along the wall instead of sticking";
  EXPECT_NEAR(p.pos().z, atWall.z, 0.02f);
  EXPECT_TRUE(p.move->m_CharacterController->isGrounded());
}

TEST(Movement, WalkedMetresReportMovementSteps) {
  SceneHarness h;
  h.Step(10);
  Player p(h);
  auto& reported = game::MissionManager::instance->reported;
  reported.clear();
  p.Key(engine::input::Key::W, true);
  h.StepSeconds(1.5);  // about 3.5 m
  p.Key(engine::input::Key::W, false);
  auto steps = std::count(reported.begin(), reported.end(), game::missionType::drag_move);
  EXPECT_GE(steps, 2);
  EXPECT_LE(steps, 4);
}

TEST(Movement, JetpackLiftsAtAConstantSpeedAndGravityTakesOver) {
  SceneHarness h;
  h.Step(10);
  Player p(h);
  float ground = p.pos().y;
  p.move->Jetpack();
  h.StepSeconds(0.3);  // well under the corridor's ceiling
  float lift = std::sqrt(-2.f * p.move->m_Gravity * p.move->m_RunSpeed / 5.f);
  EXPECT_NEAR(p.move->_verticalVelocity, lift, 1e-4);
  EXPECT_NEAR(p.pos().y - ground, lift * 0.3f, 0.1f);
  p.move->UnJetpack();
  h.StepSeconds(0.2);
  EXPECT_LT(p.move->_verticalVelocity, lift) << "gravity acts again from the lift speed";
  EXPECT_TRUE(h.StepUntil([&] { return p.move->m_CharacterController->isGrounded(); }, 3));
  EXPECT_NEAR(p.pos().y, ground, 0.02f);
}

TEST(Movement, CrouchTakesHalfASecondAndStandsUpAgain) {
  SceneHarness h;
  h.Step(10);
  Player p(h);
  p.move->Input_Crouch = true;
  h.StepSeconds(0.25);
  EXPECT_GT(p.move->m_CharacterController->height(), 1.f);
  EXPECT_LT(p.move->m_CharacterController->height(), 1.8f);
  h.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(p.move->m_CharacterController->height(), 1.f);
  EXPECT_NEAR(p.move->m_Camera->localPosition().y, 1.1f, 0.15f);  // plus the head bob
  p.move->Input_Crouch = false;
  h.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(p.move->m_CharacterController->height(), 1.8f);
}

TEST(Movement, DepthReadOutIsZeroAboveGroundAndNegativeBelow) {
  SceneHarness h;
  h.Step(10);
  Player p(h);
  EXPECT_EQ(h.Text("DepthText"), "0.0m");
  p.move->groundHeight = p.pos().y + 3.2f;  // as if the body stood 3.2 m down a shaft
  h.Step(5);
  EXPECT_EQ(h.Text("DepthText"), "-3.2m");
  p.move->groundHeight = -5;
  h.Step(5);
  EXPECT_EQ(h.Text("DepthText"), "0.0m");
}

TEST(Movement, RunSpeedUpgradeIsKept) {
  SceneHarness h;
  h.Step();
  Player(h).move->UpdateRunSpeed(4.5f);
  h.Restart();
  h.Step();
  EXPECT_FLOAT_EQ(Player(h).move->m_RunSpeed, 4.5f);
}

TEST(Movement, RespawnPlacesTheBodyAndClearsItsState) {
  SceneHarness h;
  h.Step(10);
  Player p(h);
  p.move->Jetpack();
  p.move->Input_Crouch = true;
  h.StepSeconds(0.5);
  auto* spot = h.scene().CreateObject("Spawn");
  spot->transform().SetPosition({2, 0.02f, 2});
  p.move->OnRespawn(&spot->transform());
  EXPECT_FALSE(p.move->Input_Jetpack);
  EXPECT_FALSE(p.move->Input_Crouch);
  EXPECT_FLOAT_EQ(p.move->_verticalVelocity, -2);
  EXPECT_FALSE(p.move->IsKinematic()) << "the capsule is back on";
  h.Step(10);
  EXPECT_NEAR(p.pos().x, 2, 1e-3);
  EXPECT_NEAR(p.pos().z, 2, 1e-3);
  EXPECT_TRUE(p.move->m_CharacterController->isGrounded());
}

}  // namespace

namespace {

TEST(Movement, TheDepthReadsInTenthsAndNeverMinusZero) {
  struct Case {
    float depth;
    const char* label;
  } cases[] = {{0.f, "0.0m"}, {-0.f, "0.0m"}, {-0.04f, "0.0m"}, {-0.06f, "-0.1m"}, {-1.26f, "-1.3m"}, {-12.f, "-12.0m"}};
  for (const auto& c : cases) EXPECT_EQ(game::DepthLabel(c.depth), c.label) << c.depth;
}

}  // namespace
