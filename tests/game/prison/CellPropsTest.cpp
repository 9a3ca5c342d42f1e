/*
 * Tests the cell's props in two settings. The Props fixture builds a bare scene with a toilet,
 * box, door and ladder beside a MissionManager; its tests call Build first, since the pointers are
 * null until then, drive the props directly, and read back their state and the mission types
 * collected in missions->reported. The last test runs the whole game scene instead and reaches the
 * box through injected finger presses, so that camera, HUD and distance limits take part.
 */
#include "game/prison/CellProps.h"
#include "game/prison/MoveObj.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/ClickAbleObj.h"
#include "game/prison/InteractObjs.h"
#include "game/player/CameraLook.h"
#include "engine/render/Camera.h"
#include "harness/SceneHarness.h"

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "app/lib/EngineSystems.h"
#include "game/missions/MissionManager.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

// A few props on their own, with a mission keeper that records what it was told.
struct Props : ::testing::Test {
  engine::Runtime rt;
  std::unique_ptr<app::EngineSystems> systems = std::make_unique<app::EngineSystems>(rt);
  MissionManager* missions = nullptr;
  ToiletDirt* toilet = nullptr;
  MoveObj* box = nullptr;
  SlideDoor* door = nullptr;
  int busted = 0;
  Ladder* ladder = nullptr;

  // The scene's builder has filled the fixture's pointers once LoadScene returns, so missions can
  // be used only after it. The index is set before the first frame, so that whatever reads it
  // there already finds the chosen lesson.
  void Build(int missionIndex) {
    rt.RegisterScene("s", [&](engine::Scene& s) {
      missions = s.CreateObject("Missions")->AddComponent<MissionManager>();
      auto* t = s.CreateObject("Toilet");
      toilet = t->AddComponent<ToiletDirt>();
      toilet->col = t->AddComponent<engine::physics::BoxCollider>();
      // Collider and mound both start off, so a test that finds the collider on knows that filling
      // the toilet did it.
      toilet->col->SetEnabled(false);
      auto* mound = s.CreateObject("Dirt", t);
      mound->SetActive(false);
      toilet->dirt = &mound->transform();
      auto* b = s.CreateObject("Box");
      box = b->AddComponent<MoveObj>();
      box->movePos = {1, 0, 0};
      auto* d = s.CreateObject("Door");
      door = d->AddComponent<SlideDoor>();
      door->door = &s.CreateObject("Bars", d)->transform();
      door->startX = 0;
      door->x = 1.2f;
      ladder = s.CreateObject("Ladder")->AddComponent<Ladder>();
      ladder->bustOutside = [this] { ++busted; };
    });
    rt.LoadScene("s");
    missions->indexMission = missionIndex;
    rt.Frame(1 / 60.f);
  }
  // The cast drops any part of a frame: 0.5 s runs 30 frames and 1.1 s runs 66.
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) rt.Frame(1 / 60.f);
  }
};

TEST_F(Props, ToiletFillsInStepsAndFlushesFiveAtATime) {
  Build(10);
  for (int i = 0; i < 24; ++i) toilet->SetHeightDirt();
  EXPECT_EQ(toilet->count, 24);
  // The mound rises 0.1 for each full five units: 24 units hold four fives and give 0.4, and the
  // 25th completes the fifth for 0.5.
  EXPECT_NEAR(toilet->dirt->localPosition().y, 0.4f, 1e-6);
  EXPECT_TRUE(toilet->col->enabled());
  toilet->SetHeightDirt();
  toilet->SetHeightDirt();  // the 26th changes nothing
  EXPECT_EQ(toilet->count, 25);
  EXPECT_NEAR(toilet->dirt->localPosition().y, 0.5f, 1e-6);
  EXPECT_FALSE(toilet->IsSafe());
  // Four flushes take 20 of the 25 units, so 5 remain and no mission is reported yet. Only the
  // flush that reaches 0 reports, hides the mound and turns the collider off.
  for (int i = 0; i < 4; ++i) toilet->Interact();
  EXPECT_TRUE(missions->reported.empty());
  toilet->Interact();
  EXPECT_TRUE(toilet->IsSafe());
  EXPECT_EQ(missions->reported, std::vector<missionType>{missionType::interact_toilet});
  EXPECT_FALSE(toilet->dirt->gameObject()->activeSelf());
  EXPECT_FALSE(toilet->col->enabled());
  toilet->Interact();  // clean: nothing
  EXPECT_EQ(missions->reported.size(), 1u);

  for (int i = 0; i < 3; ++i) toilet->SetHeightDirt();
  toilet->Interact();
  EXPECT_TRUE(toilet->IsSafe()) << "a flush with 3 units empties it at once";
}

// Index 9 is just below the limit: the test above uses 10 and gets an enabled collider from the
// same SetHeightDirt calls.
TEST_F(Props, ToiletCannotBeTargetedBeforeTheTenthLesson) {
  Build(9);
  for (int i = 0; i < 5; ++i) toilet->SetHeightDirt();
  EXPECT_FALSE(toilet->col->enabled());
}

TEST_F(Props, BoxCountsAsOpenOnlyOnceFullyOpenAndIgnoresPressesWhileMoving) {
  Build(0);
  box->Interact();
  EXPECT_TRUE(box->isMoving);
  // The second press lands in the middle of the slide. With the 0.6 s that follow, 66 frames have
  // passed since the first press, enough for the slide to end.
  Seconds(0.5f);
  box->Interact();  // ignored
  EXPECT_FALSE(box->isOpen);
  Seconds(0.6f);
  EXPECT_TRUE(box->isOpen);
  EXPECT_NEAR(box->transform()->position().x, 1, 1e-5);
  // Comparing whole vectors checks order and number: one opening reports both types once, and the
  // ignored press adds nothing.
  EXPECT_EQ(missions->reported, (std::vector<missionType>{missionType::box_check_open, missionType::move_bed}));
  box->Interact();
  Seconds(0.5f);
  EXPECT_TRUE(box->isOpen) << "open until the closing move ends";
  Seconds(0.6f);
  EXPECT_FALSE(box->isOpen);
  EXPECT_NEAR(box->transform()->position().x, 0, 1e-5);
}

TEST_F(Props, SlidingDoorAndLadder) {
  Build(0);
  door->Open();
  Seconds(1.1f);
  EXPECT_TRUE(door->isOpen);
  EXPECT_NEAR(door->door->localPosition().x, 1.2f, 1e-5);
  // A repeated Open must not get in the way of the Close right after it, which still has to bring
  // the bars from x 1.2 back to startX 0.
  door->Open();  // already open
  door->Close();
  Seconds(1.1f);
  EXPECT_NEAR(door->door->localPosition().x, 0, 1e-5);
  ladder->Interact();
  EXPECT_EQ(busted, 1);
  EXPECT_EQ(missions->reported.back(), missionType::interact_ladder);
}

}  // namespace

namespace {

// The box is its own button: pressing it offers the hold button that slides it, even while the
// crosshair's targeting is off; a press elsewhere, on the HUD, or from too far does nothing.
TEST(ClickAbleBox, PressingTheBoxOffersTheHoldButtonThatSlidesIt) {
  testing_support::SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 16); });
  h.Step(5);
  auto* box = h.scene().FindObjectOfType<MoveObj>();
  auto* press = box->gameObject()->GetComponent<ClickAbleObj>();
  ASSERT_TRUE(press);
  const glm::vec3 target = box->transform()->position() + glm::vec3(0, 0.3f, 0);
  h.LookAt(target);
  auto* interact = h.scene().FindObjectOfType<InteractObjs>();
  // The crosshair rests on the box, so with targeting left on, the hold button could appear
  // without a press. Turning it off means that a button seen later came from the press itself.
  interact->Off();  // as the treadmill run leaves it
  h.Step();
  ASSERT_FALSE(h.Active("openButton"));

  auto* cam = engine::render::Camera::main;
  glm::vec2 onBox = glm::vec2(cam->WorldToScreenPoint(target)) + glm::vec2(40, 0);  // beside the crosshair
  glm::vec2 onWall = glm::vec2(cam->WorldToScreenPoint(target + glm::vec3(0, 1.6f, 0)));
  glm::vec2 onHud = h.scene().Find("MoneyPanel")->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
  auto pressAt = [&](glm::vec2 p) {
    h.systems().input.InjectFingerDown(3, p);
    h.Step();
    h.systems().input.InjectFingerUp(3, p);
    h.Step();
    return h.Active("openButton");
  };
  // The presses that must fail come first: the button stays up after the one that succeeds, and
  // would hide a wrong result from later ones.
  EXPECT_FALSE(pressAt(onWall)) << "the wall above the box";
  EXPECT_FALSE(pressAt(onHud)) << "a press on the HUD is the HUD's";
  press->dis = 0.5f;
  EXPECT_FALSE(pressAt(onBox)) << "too far from the camera";
  // The same point is pressed again with only the distance limit changed, so the limit alone
  // explains the earlier refusal.
  press->dis = 5;
  ASSERT_TRUE(pressAt(onBox)) << "the box offers the hold button";

  glm::vec2 c = h.scene().Find("openButton")->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
  h.systems().input.InjectFingerDown(4, c);
  // The first 1.2 s outlast the one-second hold. The second 1.2 s let the slide finish, because
  // isOpen turns true only at its end.
  h.StepSeconds(1.2);
  h.systems().input.InjectFingerUp(4, c);
  h.StepSeconds(1.2);
  EXPECT_TRUE(box->isOpen) << "held for its second, the box slid aside";
}

}  // namespace
