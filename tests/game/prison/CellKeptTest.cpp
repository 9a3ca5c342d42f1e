// What the player leaves in his cell is there at the next start: the box pushed aside, the dirt
// in the toilet, the tool under the bed. Each was lost at a quit, and the lesson that needed it
// could not go on: the box was back over the hole (nothing to close, the wall and the crawl
// space behind it), the dirt gone (nothing to flush), the tool in hand (the guard's look at the
// cell then busts the player).
#include "game/player/PlayerDigger.h"
#include "game/prison/CellProps.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::ReasonDie;
using testing_support::SceneHarness;

void PenFoundWallBroken(engine::PrefStore& p) {
  p.SetInt("IndexMission", 14);
  p.SetInt("Pen", 1);
  p.SetInt("breaked1", 1);
}

}  // namespace

TEST(CellKept, TheBoxTheToiletsDirtAndTheHiddenToolComeBackAfterAQuit) {
  SceneHarness h(PenFoundWallBroken);
  h.Step(3);
  auto* box = h.scene().FindObjectOfType<game::MoveObj>();
  auto* d = game::PlayerDigger::instance;
  ASSERT_TRUE(box && d && d->toiletDirt && d->hideBed);
  ASSERT_FALSE(d->isHidingTool) << "a new start puts the found pen in hand";
  box->Open();
  for (int i = 0; i < 7; ++i) d->toiletDirt->SetHeightDirt();
  d->hideBed->Interact();
  ASSERT_TRUE(d->isHidingTool);

  h.Restart();  // at once: the box is still on its way aside
  h.Step(3);
  box = h.scene().FindObjectOfType<game::MoveObj>();
  d = game::PlayerDigger::instance;
  EXPECT_TRUE(box->isOpen);
  EXPECT_LT(glm::distance(box->transform()->position(), box->movePos), 1e-4f);
  EXPECT_EQ(d->toiletDirt->count, 7);
  EXPECT_TRUE(d->toiletDirt->dirt->gameObject()->activeSelf());
  EXPECT_NEAR(d->toiletDirt->dirt->localPosition().y, 0.1f, 1e-6f) << "the mound's step for 7";
  EXPECT_TRUE(d->toiletDirt->col->enabled()) << "there is something to flush";
  EXPECT_TRUE(d->isHidingTool);
  EXPECT_TRUE(d->hideBed->isHiding) << "taking it back is the bed's next use";
  EXPECT_EQ(h.flow().CheckInside(), ReasonDie::box) << "the hidden tool is no fault; the open box is";

  const glm::vec3 home = box->startPos;
  box->Close();
  d->toiletDirt->Interact();
  d->toiletDirt->Interact();
  d->hideBed->Interact();
  ASSERT_FALSE(d->isHidingTool);
  h.Restart();
  h.Step(3);
  box = h.scene().FindObjectOfType<game::MoveObj>();
  d = game::PlayerDigger::instance;
  EXPECT_FALSE(box->isOpen);
  EXPECT_LT(glm::distance(box->transform()->position(), home), 1e-4f);
  EXPECT_EQ(d->toiletDirt->count, 0);
  EXPECT_FALSE(d->toiletDirt->dirt->gameObject()->activeSelf());
  EXPECT_FALSE(d->isHidingTool);
  EXPECT_EQ(h.flow().CheckInside(), ReasonDie::tool);
}
