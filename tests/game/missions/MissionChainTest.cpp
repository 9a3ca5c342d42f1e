// The mission chain on the real gameplay scene: which report completes which lesson, the props
// each lesson leaves usable, the saved index across a restart, and the end of the chain.
#include "engine/physics/Collider.h"
#include "engine/ui/RichText.h"
#include "game/missions/MissionManager.h"
#include "game/prison/Interactable.h"
#include "tests/harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::missionType;
using testing_support::SceneHarness;
using M = missionType;

auto AtIndex(int i) {
  return [i](engine::PrefStore& p) { p.SetInt("IndexMission", i); };
}

game::MissionManager& Chain() { return *game::MissionManager::instance; }

bool Usable(game::IUsable* i) { return i && i->usable(); }

TEST(MissionChain, ALessonCompletesOnItsOwnReportOnly) {
  // Lessons that do not complete by themselves when they start.
  for (int index : {0, 4, 7, 11, 13, 16, 21, 25}) {
    SceneHarness h(AtIndex(index));
    h.Step(3);
    auto& m = Chain();
    ASSERT_EQ(m.indexMission, index);
    M own = m.missionItems[static_cast<size_t>(index)].type;
    M other = m.missionItems[static_cast<size_t>((index + 1) % m.missionItems.size())].type;
    m.Check(other);
    EXPECT_EQ(m.indexMission, index) << engine::NameOf(other) << " completed lesson " << index;
    EXPECT_TRUE(m.IsCurrent(own));
    m.Check(own);
    EXPECT_EQ(m.indexMission, index + 1) << engine::NameOf(own);
    EXPECT_EQ(h.prefs().GetInt("IndexMission", -1), index + 1);
  }
}

TEST(MissionChain, LessonsSwitchTheCellPropsTheyNeed) {
  struct Case {
    int index;
    bool box, table, bed, toilet, door;
  } cases[] = {
      {0, false, false, true, false, false},   // drag_look: only the bed
      {1, false, false, false, false, false},  // drag_move early on: nothing
      {3, true, false, false, false, false},   // box_check_open
      {7, false, true, false, false, false},   // interact_table
      {10, false, true, false, true, false},   // interact_toilet
      {11, false, false, false, false, false}, // click_sell
      {14, true, true, true, true, false},     // click_buy_shovel
      {18, true, true, true, true, true},      // interact_treadmil, late in the chain: all
      {21, false, false, false, false, true},  // knock_door
  };
  SceneHarness h(AtIndex(16));
  h.Step(3);
  auto& m = Chain();
  for (const Case& c : cases) {
    m.indexMission = c.index;
    m.StartMission();
    EXPECT_EQ(Usable(m.box), c.box) << c.index;
    EXPECT_EQ(Usable(m.table), c.table) << c.index;
    EXPECT_EQ(Usable(m.bed), c.bed) << c.index;
    if (!c.toilet) {
      EXPECT_FALSE(Usable(m.toilet)) << c.index;  // a clean toilet stays off anyway
    }
    EXPECT_EQ(Usable(m.door), c.door) << c.index;
  }
}

TEST(MissionChain, AGameResumedMidTutorialHasEveryPropUsableAndTheSameLesson) {
  SceneHarness h(AtIndex(7));
  h.Step(3);
  auto& m = Chain();
  EXPECT_TRUE(m.IsCurrent(M::interact_table));
  for (auto* p : {m.box, m.table, m.bed, m.door}) EXPECT_TRUE(Usable(p));
  m.Check(M::interact_table);
  h.StepSeconds(1.5);  // the lesson's delay
  EXPECT_TRUE(Chain().IsCurrent(M::box_check_close));
  h.Restart();
  h.Step(3);
  EXPECT_EQ(Chain().indexMission, 8);
  EXPECT_TRUE(Chain().IsCurrent(M::box_check_close));
}

// The run lesson starts with the run its lesson before began; after a new start no run is
// going, and the arrow, the line and the zone show the treadmill again until a tap completes it.
TEST(MissionChain, TheRunLessonResumedPointsAtTheTreadmillAgain) {
  SceneHarness h(AtIndex(19));
  h.Step(3);
  auto& m = Chain();
  ASSERT_TRUE(m.IsCurrent(M::click_when_run));
  const game::MissionItem& treadmill = m.missionItems[18];
  ASSERT_EQ(treadmill.type, M::interact_treadmil);
  ASSERT_TRUE(treadmill.posTut && treadmill.zoneObj);
  EXPECT_TRUE(m.arrow->gameObject()->activeSelf());
  EXPECT_LT(glm::distance(m.arrow->position(), treadmill.posTut->position() + glm::vec3(0, m.arrowHeight, 0)), 1e-4f);
  EXPECT_TRUE(treadmill.zoneObj->activeSelf());
  m.Check(M::click_when_run);
  EXPECT_FALSE(treadmill.zoneObj->activeSelf());
  EXPECT_GT(glm::distance(m.arrow->position(), treadmill.posTut->position()), 1.f) << "the next lesson's place";
}

TEST(MissionChain, ARepeatDuringTheDelayDoesNotCompleteTheNextLesson) {
  SceneHarness h(AtIndex(7));
  h.Step(3);
  auto& m = Chain();
  m.Check(M::interact_table);  // the first ore laid
  m.Check(M::interact_table);  // the second, before the next lesson starts
  EXPECT_EQ(m.indexMission, 8);
  h.StepSeconds(1.5);
  EXPECT_TRUE(m.IsCurrent(M::box_check_close));
}

TEST(MissionChain, PickingCountsInTheTextUntilTheThirdOreAcrossAQuit) {
  SceneHarness h(AtIndex(6));
  h.Step(3);
  auto& m = Chain();
  ASSERT_NE(m.missionText, nullptr);
  EXPECT_NE(engine::ui::PlainText(m.missionText->text).find("(0/3)"), std::string::npos);
  m.Check(M::interact_items);
  m.Check(M::interact_items);
  EXPECT_EQ(m.indexMission, 6);
  EXPECT_NE(engine::ui::PlainText(m.missionText->text).find("(2/3)"), std::string::npos);
  // A quit after two: the bag keeps them (with room for one more at the start), and so does the
  // count.
  h.Restart();
  h.Step(3);
  auto& again = Chain();
  EXPECT_NE(engine::ui::PlainText(again.missionText->text).find("(2/3)"), std::string::npos);
  again.Check(M::interact_items);
  EXPECT_EQ(again.indexMission, 7);
  EXPECT_EQ(h.prefs().GetInt(game::MissionManager::kPickedKey, -1), 0) << "the next picking lesson counts from 0";
}

// Junk taken before the picking lesson (stuck in the wall the pen breaks) sits in the bag, which
// is emptied only at the table, a later lesson: the lesson never asks for more than the bag takes.
TEST(MissionChain, PickingAsksNoMoreThanTheBagHasRoomFor) {
  struct Case {
    int inBag;
    const char* text;  // the count shown at the start; none: the lesson is met at once
  } cases[] = {{1, "(1/3)"}, {2, "(2/3)"}, {3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inBag);
    SceneHarness h([&](engine::PrefStore& p) {
      p.SetInt("IndexMission", 6);
      p.SetInt("soap", c.inBag);
      p.SetInt("CurrentCount", c.inBag);
    });
    h.Step(3);
    auto& m = Chain();
    if (!c.text) {
      EXPECT_EQ(m.indexMission, 7);
      continue;
    }
    EXPECT_NE(engine::ui::PlainText(m.missionText->text).find(c.text), std::string::npos) << m.missionText->text;
    for (int i = c.inBag; i < 3; ++i) m.Check(M::interact_items);
    EXPECT_EQ(m.indexMission, 7);
  }
}

TEST(MissionChain, LessonsAlreadyDoneCompleteAtTheirStart) {
  SceneHarness h([](engine::PrefStore& p) {
    p.SetInt("IndexMission", 22);
    p.SetInt("breaked2", 1);
    p.SetInt("Shovel", 1);
  });
  h.Step(3);
  EXPECT_EQ(Chain().indexMission, 24) << "the second wall was broken and the shovel found before";
  EXPECT_TRUE(Chain().IsCurrent(M::move_bed));
}

TEST(MissionChain, TheLastLessonEndsTheChain) {
  SceneHarness h(AtIndex(25));
  h.Step(3);
  auto& m = Chain();
  m.Check(M::call_guard_back);
  EXPECT_EQ(m.indexMission, 26);
  EXPECT_TRUE(m.chainFinished());
  EXPECT_FALSE(m.IsCurrent(M::call_guard_back));
  m.Check(M::call_guard_back);
  EXPECT_EQ(m.indexMission, 26);
  EXPECT_TRUE(m.missionText->text.empty());
  ASSERT_NE(m.missionBar, nullptr);
  EXPECT_FALSE(m.missionBar->activeSelf()) << "no empty lesson bar once the chain is done";
  h.Restart();
  h.Step(3);
  EXPECT_TRUE(Chain().chainFinished());
  EXPECT_EQ(Chain().current(), nullptr);
  EXPECT_FALSE(Chain().missionBar->activeSelf()) << "nor after a restart";
}

}  // namespace
