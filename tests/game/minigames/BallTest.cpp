// The canteen's ball and hoop in the real gameplay scene: picked up into the hand, thrown, and
// dropped through the hoop's own volumes by the physics, so what counts as a basket is what the
// scene's data and the trigger order make of a real flight.
#include "engine/core/GameObject.h"
#include "game/minigames/Ball.h"
#include "game/flow/FlowManager.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/InteractObjs.h"
#include "game/state/EnergyManager.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

constexpr float kStartMax = 500;  // well past anything the upgrades reach: a basket has no cap

void LateGame(engine::PrefStore& p) {
  p.SetInt("IndexMission", 26);
  p.SetFloat("maxEnergy", kStartMax);
}

glm::vec3 Rim(SceneHarness& h) {
  auto* o = h.scene().Find("Canteen/Hoop/ballScore0");
  EXPECT_NE(o, nullptr);
  return o ? o->transform().position() : glm::vec3(0.f);
}

// Picked up and thrown, so the throw's flags start clean; then put at `from` with `velocity`.
void ThrowFrom(SceneHarness& h, game::Ball& ball, glm::vec3 from, glm::vec3 velocity) {
  ball.Interact();
  ball.ThrowBall();
  h.Step(2);  // the throw routine has let go
  ball.transform()->SetPosition(from);
  ball.ballRb->SetVelocity(velocity);
  ball.ballRb->SetAngularVelocity(glm::vec3(0.f));
}

bool AtRest(game::Ball& ball) {
  return glm::distance(ball.transform()->position(), ball.startPos->position()) < 0.05f && !ball.held() &&
         !ball.transform()->parent();
}

TEST(Ball, PickedUpIntoTheHandAndThrownAlongTheViewThenBackToRestFromTheFloor) {
  SceneHarness h(LateGame);
  h.Step(10);
  auto* ball = h.scene().FindObjectOfType<game::Ball>();
  ASSERT_NE(ball, nullptr);
  testing_support::RecordingSoundFx sound;
  ball->sound = &sound;
  ASSERT_TRUE(AtRest(*ball)) << "the ball starts on its rack";
  auto* ray = h.scene().FindObjectOfType<game::InteractObjs>();
  auto* digger = game::PlayerDigger::instance;

  ball->Interact();
  h.Step();
  EXPECT_TRUE(ball->held());
  EXPECT_EQ(ball->transform()->parent(), ball->throwPoint);
  EXPECT_TRUE(ball->ballRb->isKinematic());
  EXPECT_TRUE(h.Active("throwButton"));
  EXPECT_FALSE(ray->enabled()) << "the interaction ray is off while the ball is in hand";
  EXPECT_FALSE(digger->toolsObj->activeSelf()) << "the tools are put away";

  h.Tap("throwButton");
  h.Step(3);
  EXPECT_FALSE(ball->held());
  EXPECT_EQ(ball->transform()->parent(), nullptr);
  EXPECT_FALSE(ball->ballRb->isKinematic());
  EXPECT_EQ(sound.throws, 1);
  glm::vec3 v = ball->ballRb->velocity();
  glm::vec3 aim = ball->mainCam->transform()->forward();
  EXPECT_GT(glm::dot(glm::normalize(v), aim), 0.8f) << "it flies along the view, tilted up at most a little";
  EXPECT_FALSE(h.Active("throwButton"));
  EXPECT_TRUE(ray->enabled());
  EXPECT_TRUE(digger->toolsObj->activeSelf());

  // Dropped onto the canteen floor (out of play), it goes back onto its rack.
  ThrowFrom(h, *ball, Rim(h) + glm::vec3(-1.5f, -1.5f, 0), glm::vec3(0.f));
  EXPECT_TRUE(h.StepUntil([&] { return AtRest(*ball); }, 3)) << "not back at rest";
  EXPECT_EQ(ball->baskets, 0);

  // Busted with it in hand: it is back on its rack, the throw button gone, the tools back.
  ball->Interact();
  h.Step();
  h.flow().Die(game::ReasonDie::outside);
  h.Step(2);
  EXPECT_TRUE(AtRest(*ball));
  EXPECT_FALSE(h.Active("throwButton")) << "no throw button over the busted screen";
  EXPECT_TRUE(digger->toolsObj->activeSelf());
}

TEST(Ball, OnlyAFallThroughTheRimFromAboveScoresAndEachBasketRaisesMaxEnergyByTwo) {
  SceneHarness h(LateGame);
  h.Step(10);
  auto* ball = h.scene().FindObjectOfType<game::Ball>();
  ASSERT_NE(ball, nullptr);
  testing_support::RecordingSoundFx sound;
  ball->sound = &sound;
  auto* energy = game::EnergyManager::Instance;
  const glm::vec3 rim = Rim(h);
  struct Flight {
    const char* what;
    glm::vec3 from, velocity;
    int baskets;
  } flights[] = {
      {"dropped through the rim", rim + glm::vec3(0, 0.35f, 0), glm::vec3(0.f), 1},
      // Up through the lower volume first, over the rim, and back down through both.
      {"up from under the hoop and back down", rim + glm::vec3(0, -0.9f, 0), glm::vec3(0, 5.f, 0), 0},
      {"dropped through again", rim + glm::vec3(0, 0.25f, 0), glm::vec3(0.f), 1},
      {"beside the rim", rim + glm::vec3(-0.6f, 0.35f, 0), glm::vec3(0.f), 0},
  };
  int baskets = 0;
  for (const Flight& f : flights) {
    ThrowFrom(h, *ball, f.from, f.velocity);
    ASSERT_TRUE(h.StepUntil([&] { return AtRest(*ball); }, 4)) << f.what << ": never came back to rest, at " << ball->transform()->position().x << " "
        << ball->transform()->position().y << " " << ball->transform()->position().z << " held " << ball->held();
    baskets += f.baskets;
    EXPECT_EQ(ball->baskets, baskets) << f.what;
    EXPECT_EQ(sound.dunks, baskets) << f.what;
    EXPECT_FLOAT_EQ(energy->maxEnergy, kStartMax + 2.f * static_cast<float>(baskets)) << f.what;
  }
  EXPECT_FLOAT_EQ(h.prefs().GetFloat("maxEnergy"), kStartMax + 4.f) << "the raised maximum is saved";
}

}  // namespace
