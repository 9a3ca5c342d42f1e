/*
 * Checks how paying with water bottles plays out over time, and how a held touch claims the
 * takings. Give shows as many bottles as the price asks for, raises their holder, sends them to
 * the target and calls its follow-up 1.5 seconds after the start, whatever the price. Afterwards
 * the holder sinks and the bottles are back in place for the next payment. The tests step frames
 * and count the follow-ups, which must come once, or not at all if the scene closes first.
 */
#include "game/trade/WaterToGive.h"

#include "game/Layers.h"
#include "game/trade/FlowerTestScene.h"
#include "game/trade/WaterToTake.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using flower_test::Scene;

int ShownBottles(game::WaterToGive* g) {
  return static_cast<int>(std::count_if(g->waters.begin(), g->waters.end(),
                                        [](engine::GameObject* w) { return w->activeSelf(); }));
}

TEST(WaterToGive, PayingThreeFliesThreeBottlesAndIsDoneAfterOneAndAHalfSeconds) {
  Scene s;
  auto* give = s.bottles.give;
  ASSERT_EQ(give->waters.size(), 10u);
  std::vector<glm::vec3> rest;
  // The resting places are noted before anything moves, since bottles are reused and must return
  // to exactly these.
  for (auto* w : give->waters) rest.push_back(w->transform().localPosition());
  engine::Transform* target = &s.collectPoint->transform();
  int done = 0;

  give->Give(3, target, [&] { ++done; });
  EXPECT_TRUE(s.bottles.holder->activeSelf());
  EXPECT_FLOAT_EQ(s.bottles.holder->transform().localPosition().y, -1);
  EXPECT_EQ(ShownBottles(give), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(give->waters[i]->activeSelf()) << "the first bottles are the paid ones";

  s.StepSeconds(0.5);
  // Half a second in, the holder has risen half of the way from -1 to 0.
  EXPECT_NEAR(s.bottles.holder->transform().localPosition().y, -0.5, 1e-4);
  s.StepSeconds(0.1);  // the first bottle is on its way
  auto* first = give->waters[0];
  float before = glm::distance(first->transform().localPosition(), rest[0]);
  EXPECT_GT(before, 0.01f);
  // A bottle shrinks as it flies, so its scale has to be restored along with its position.
  EXPECT_LT(first->transform().localScale().x, 1.f);

  s.StepSeconds(0.8);  // 1.4 s
  EXPECT_EQ(done, 0);
  EXPECT_EQ(ShownBottles(give), 0) << "every paid bottle has arrived and gone";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(give->waters[i]->transform().localPosition(), rest[i]);
  // At 60 frames a second, the 0.1 s still missing from 1.4 s are six frames: five must stay quiet
  // and the sixth calls.
  s.Step(5);
  EXPECT_EQ(done, 0);
  s.Step(1);  // 1.5 s
  EXPECT_EQ(done, 1);

  s.StepSeconds(0.55);
  EXPECT_FALSE(s.bottles.holder->activeSelf()) << "sunk out of view";
  EXPECT_FLOAT_EQ(s.bottles.holder->transform().localPosition().y, -1);
  // Looks at all ten bottles, so the seven unpaid ones are shown to be undisturbed too.
  for (size_t i = 0; i < rest.size(); ++i) {
    EXPECT_EQ(give->waters[i]->transform().localPosition(), rest[i]) << i;
    EXPECT_EQ(give->waters[i]->transform().localScale(), glm::vec3(1.f)) << i;
  }
  EXPECT_EQ(done, 1);
}

TEST(WaterToGive, PriceBeyondTheBottlesOrNothingTakesAsLong) {
  // A price of zero or less shows no bottle, and 25 is capped at the ten there are.
  const struct {
    int price, shown;
  } cases[] = {{0, 0}, {-2, 0}, {10, 10}, {25, 10}};
  for (const auto& c : cases) {
    Scene s;
    int done = 0;
    s.bottles.give->Give(c.price, &s.collectPoint->transform(), [&] { ++done; });
    EXPECT_EQ(ShownBottles(s.bottles.give), c.shown) << c.price;
    // 89 frames are just short of 1.5 s and the ninetieth completes it, so the wait depends on
    // neither price nor bottle count.
    s.Step(89);
    EXPECT_EQ(done, 0) << c.price;
    s.Step(1);
    EXPECT_EQ(done, 1) << c.price;
  }
}

TEST(WaterToGive, ASecondPaymentFinishesTheFirstWithoutLosingIt) {
  Scene s;
  auto* give = s.bottles.give;
  std::vector<glm::vec3> rest;
  for (auto* w : give->waters) rest.push_back(w->transform().localPosition());
  // Names are recorded instead of a count, so the order of the follow-ups is checked as well.
  std::vector<std::string> done;
  give->Give(2, &s.collectPoint->transform(), [&] { done.push_back("first"); });
  s.StepSeconds(0.6);  // the first bottle is mid-flight
  give->Give(5, &s.collectPoint->transform(), [&] { done.push_back("second"); });
  // The first follow-up has run inside the second Give, before any further frame, so its payer is
  // not left waiting.
  EXPECT_EQ(done, std::vector<std::string>{"first"});
  EXPECT_EQ(ShownBottles(give), 5);
  EXPECT_EQ(give->waters[0]->transform().localPosition(), rest[0]) << "the cut flight is back in the holder";
  // The extra frame is a margin for rounding in the summed frame times.
  s.StepSeconds(1.5 + Scene::kFrame);
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
  s.StepSeconds(1);
  EXPECT_EQ(done.size(), 2u);
  EXPECT_FALSE(s.bottles.holder->activeSelf());
}

TEST(WaterToTake, AHeldSecondClaimsTheTakingsAndTellsTheMissionChain) {
  Scene s;
  auto* take = s.takings;
  take->gameObject()->SetActive(true);
  s.Step();
  take->On();
  take->OnDown();
  // The two waits lie on either side of the one-second hold: 0.9 s is too short and 1.1 s is
  // enough.
  s.StepSeconds(0.9);
  EXPECT_EQ(s.claims, 0) << "a short touch claims nothing";
  s.StepSeconds(0.2);
  EXPECT_EQ(s.claims, 1);
  EXPECT_EQ(s.sound.interacts, 1);
  auto& told = game::MissionManager::instance->reported;
  EXPECT_EQ(std::count(told.begin(), told.end(), game::missionType::interact_watertotake), 1);
  // The touch is still held here, so a claim that repeated each second would show up as a second
  // one.
  s.StepSeconds(1);
  EXPECT_EQ(s.claims, 1) << "one hold, one claim";
  EXPECT_EQ(take->gameObject()->layer, game::layers::kInteractable);
  EXPECT_NE(take->col, nullptr);
}

}  // namespace

namespace {

TEST(WaterToGive, SceneClosingMidFlightDropsTheFollowUpQuietly) {
  // Declared outside the block because the follow-up refers to it and must not outlive it.
  int done = 0;
  {
    flower_test::Scene s;
    s.bottles.give->Give(4, &s.collectPoint->transform(), [&] { ++done; });
    s.StepSeconds(0.6);
  }  // the scene unloads with a bottle in the air
  EXPECT_EQ(done, 0);
}

}  // namespace
