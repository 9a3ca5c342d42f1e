#include "game/player/TunnelTriggers.h"

#include "game/missions/DrawLineToTarget.h"
#include "game/missions/MissionManager.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/MoveObj.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

// The wall is broken and the box pushed aside: the way through the hole is open.
void OpenTheHole(SceneHarness& h) {
  h.Step(5);
  h.flow().moveBox->Open();
  h.StepSeconds(1.5);
}
auto Lesson(int index) {
  return [index](engine::PrefStore& p) {
    p.SetInt("IndexMission", index);
    p.SetInt("Pen", 1);
    p.SetInt("breaked1", 1);
  };
}

game::MovementController& Body() { return *game::PlayerDigger::instance->player; }
float Z() { return Body().transform()->position().z; }

void Put(SceneHarness& h, glm::vec3 at) {
  Body().m_CharacterController->Teleport(at);
  h.Step(3);  // at 60 frames a second some frames have no physics step
}

// Holds a key for `frames` frames; returns the body's z where the crouch first began (or 99).
float WalkWatchingTheCrouch(SceneHarness& h, engine::input::Key k, int frames, bool* jetHiddenBeforeCrouch = nullptr) {
  float crouchedAt = 99;
  h.systems().input.InjectKey(k, true);
  for (int i = 0; i < frames; ++i) {
    h.Step();
    if (Body().Input_Crouch && crouchedAt == 99) crouchedAt = Z();
    if (jetHiddenBeforeCrouch && crouchedAt == 99 && !h.Active("jetPack")) *jetHiddenBeforeCrouch = true;
  }
  h.systems().input.InjectKey(k, false);
  h.StepSeconds(0.7);  // a full stand-up takes 0.5 s
  return crouchedAt;
}

// The cell's face of the wall is at z 4.0, its far face at 4.2; the body's radius is 0.35.
TEST(Tunnel, OnlyTheHoleCrouchesTheBodyAndItStandsAgainOnEitherSide) {
  SceneHarness h(Lesson(16));
  OpenTheHole(h);
  ASSERT_TRUE(h.Active("jetPack"));
  bool jetHiddenEarly = false;
  float crouchedAt = WalkWatchingTheCrouch(h, engine::input::Key::W, 150, &jetHiddenEarly);
  EXPECT_GT(crouchedAt, 4.0f - 0.35f - 0.1f) << "crouched while still in the cell, 1 m before the wall";
  EXPECT_LT(crouchedAt, 4.0f) << "the hole crouches the body";
  EXPECT_FALSE(jetHiddenEarly) << "the jetpack button went before the hole";
  EXPECT_GT(Z(), 4.2f + 0.35f) << "through the hole into the crawl space";
  EXPECT_FALSE(Body().Input_Crouch);
  EXPECT_FLOAT_EQ(Body().m_CharacterController->height(), Body().m_StandHeight) << "standing behind the wall";
  EXPECT_TRUE(h.Active("jetPack")) << "left on the far side: the jetpack is at hand for the shaft";

  float back = WalkWatchingTheCrouch(h, engine::input::Key::S, 150);
  EXPECT_LT(back, 4.2f + 0.35f + 0.1f) << "crouched on the way back only at the hole";
  EXPECT_LT(Z(), 4.0f - 0.35f) << "back in the cell";
  EXPECT_FALSE(Body().Input_Crouch);
  EXPECT_FLOAT_EQ(Body().m_CharacterController->height(), Body().m_StandHeight);
  EXPECT_FALSE(h.Active("jetPack")) << "left on the cell's side: the button stays hidden";

  // And through once more: nothing is left over from the first trip.
  WalkWatchingTheCrouch(h, engine::input::Key::W, 150);
  EXPECT_GT(Z(), 4.55f);
  EXPECT_FALSE(Body().Input_Crouch);
  EXPECT_TRUE(h.Active("jetPack"));
}

// Standing in the crawl space (the hole is behind him) he walks on through the opening of the
// second wall into the pocket where the shovel lies: its opening leaves room for the step the
// body's controller takes while it walks.
TEST(Tunnel, StandingInTheCrawlSpaceHeWalksOnIntoThePocketBehindTheSecondWall) {
  SceneHarness h([](engine::PrefStore& p) {
    Lesson(16)(p);
    p.SetInt("breaked2", 1);
  });
  OpenTheHole(h);
  Put(h, {1.5f, 0.02f, 5.0f});
  h.StepSeconds(0.7);
  ASSERT_FLOAT_EQ(Body().m_CharacterController->height(), Body().m_StandHeight);
  WalkWatchingTheCrouch(h, engine::input::Key::W, 60);
  EXPECT_GT(Z(), 6.5f) << "through the second wall's opening";
}

TEST(Tunnel, WalkingAlongTheBackWallOfTheCellDoesNotCrouch) {
  SceneHarness h(Lesson(16));
  OpenTheHole(h);
  Put(h, {1.0f, 0.02f, 3.5f});  // between the bed and the hole, 0.15 m from the wall
  h.systems().input.InjectKey(engine::input::Key::D, true);
  bool crouched = false, jetGone = false;
  for (int i = 0; i < 60; ++i) {
    h.Step();
    crouched = crouched || Body().Input_Crouch;
    jetGone = jetGone || !h.Active("jetPack");
  }
  h.systems().input.InjectKey(engine::input::Key::D, false);
  EXPECT_GT(Body().transform()->position().x, 1.9f) << "walked past the hole";
  EXPECT_FALSE(crouched);
  EXPECT_FALSE(jetGone);
}

struct Exit {
  const char* name;
  glm::vec3 to;
  bool jetpack;
};
void PrintTo(const Exit& e, std::ostream* os) { *os << e.name; }
class TunnelExit : public testing::TestWithParam<Exit> {};

TEST_P(TunnelExit, StandsUpAndTheJetpackFollowsTheSide) {
  SceneHarness h(Lesson(16));
  OpenTheHole(h);
  Put(h, {1.5f, 0.02f, 4.1f});
  ASSERT_TRUE(Body().Input_Crouch) << "in the hole";
  ASSERT_FALSE(h.Active("jetPack"));
  Put(h, GetParam().to);
  EXPECT_FALSE(Body().Input_Crouch);
  EXPECT_EQ(h.Active("jetPack"), GetParam().jetpack);
}

INSTANTIATE_TEST_SUITE_P(Sides, TunnelExit,
                         testing::Values(Exit{"crawlSpace", {1.5f, 0.02f, 5.2f}, true},
                                         Exit{"cell", {1.5f, 0.02f, 2.f}, false},
                                         // Dropped down a shaft dug just behind the wall.
                                         Exit{"downTheShaft", {1.5f, -2.5f, 4.6f}, true}),
                         [](const testing::TestParamInfo<Exit>& i) { return std::string(i.param.name); });

struct LessonCase {
  const char* name;
  int index;
  bool shownAgainOutside;  // the lesson turns the view to its place (isRotate)
};
void PrintTo(const LessonCase& l, std::ostream* os) { *os << l.name; }
class CrawlSpacePointers : public testing::TestWithParam<LessonCase> {};

TEST_P(CrawlSpacePointers, HiddenInsideAndBackOutsideOnlyForLessonsThatTurnTheView) {
  const LessonCase& l = GetParam();
  SceneHarness h(Lesson(l.index));
  OpenTheHole(h);
  auto* m = game::MissionManager::instance;
  ASSERT_EQ(m->indexMission, l.index) << "the lesson is still current after the scene's start";
  ASSERT_TRUE(m->arrow->gameObject()->activeSelf());
  Put(h, {1.5f, 0.02f, 5.2f});
  h.Step();
  EXPECT_FALSE(m->arrow->gameObject()->activeSelf()) << "the crawl space hides the arrow";
  EXPECT_FALSE(m->line->gameObject()->activeSelf()) << "and the guide line";
  EXPECT_EQ(m->indexMission, l.index) << "entering the crawl space completes nothing";
  Put(h, {1.5f, 0.02f, 3.5f});  // out of the crawl space, back in the cell
  h.Step();
  EXPECT_EQ(m->arrow->gameObject()->activeSelf(), l.shownAgainOutside);
}

INSTANTIATE_TEST_SUITE_P(Lessons, CrawlSpacePointers,
                         testing::Values(LessonCase{"clickDig", 5, true}, LessonCase{"breakSecondWall", 22, false}),
                         [](const testing::TestParamInfo<LessonCase>& i) { return std::string(i.param.name); });

TEST(Tunnel, CrawlingOutAndBackIntoTheCellCompletesTheLessonThatAsksForIt) {
  SceneHarness h(Lesson(15));
  OpenTheHole(h);
  auto* m = game::MissionManager::instance;
  ASSERT_EQ(m->indexMission, 15) << "standing in the cell at the start is not a return into it";
  Put(h, {1.5f, 0.02f, 5.2f});
  h.Step();
  EXPECT_EQ(m->indexMission, 15);
  Put(h, {1.5f, 0.02f, 2.f});
  h.Step();
  EXPECT_EQ(m->indexMission, 16);
}

}  // namespace
