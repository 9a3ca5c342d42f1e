#include "game/player/CameraLook.h"

#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::CameraLook;
using testing_support::SceneHarness;

struct Look {
  SceneHarness& h;
  CameraLook* look;
  engine::input::Input& input;
  explicit Look(SceneHarness& s) : h(s), look(s.scene().FindObjectOfType<CameraLook>()), input(s.systems().input) {}
  // A drag of `d` pixels from `from`, spread evenly over `frames` frames.
  void Drag(int finger, glm::vec2 from, glm::vec2 d, int frames) {
    input.InjectFingerDown(finger, from);
    h.Step();
    for (int i = 1; i <= frames; ++i) {
      input.InjectFingerMove(finger, from + d * (float(i) / frames));
      h.Step();
    }
    input.InjectFingerUp(finger, from + d);
    h.Step();
  }
};

TEST(CameraLook, DragOnTheFreeScreenTurnsAndTiltsScaledByFrameTime) {
  SceneHarness h;
  h.Step();
  Look l(h);
  ASSERT_NE(l.look, nullptr);
  l.look->m_Sensitivity = {1, 1};
  float yaw0 = l.look->targetHorizontalRot;
  l.Drag(1, {640, 300}, {0, 200}, 20);
  EXPECT_NEAR(l.look->targetVerticalRot, 200.f / 60.f, 0.05f) << "200 px at 60 fps with sensitivity 1";
  l.Drag(1, {640, 300}, {120, 0}, 10);
  EXPECT_NEAR(l.look->targetHorizontalRot - yaw0, 2.f, 0.05f);
  h.StepSeconds(1);
  EXPECT_NEAR(l.look->currentVerticalRot, l.look->targetVerticalRot, 0.01f) << "the view catches up";
}

TEST(CameraLook, FingersThatLandOnControlsNeverTurnTheView) {
  SceneHarness h;
  h.Step();
  Look l(h);
  float pitch = l.look->targetVerticalRot;
  auto* stick = h.scene().Find("JoystickBase")->GetComponent<engine::ui::RectWidget>();
  glm::vec2 onStick = stick->ScreenRect().center();
  l.Drag(3, onStick, {0, 80}, 10);
  EXPECT_FLOAT_EQ(l.look->targetVerticalRot, pitch);
  EXPECT_TRUE(l.look->m_AvailableTouchesId.empty());
}

TEST(CameraLook, PitchIsClampedAndNormalize180Wraps) {
  SceneHarness h;
  h.Step();
  Look l(h);
  l.look->m_Sensitivity = {1, 200};
  l.Drag(1, {640, 100}, {0, 500}, 10);
  EXPECT_FLOAT_EQ(l.look->targetVerticalRot, l.look->m_TopClamp);
  EXPECT_FLOAT_EQ(CameraLook::Normalize180(190), -170);
  EXPECT_FLOAT_EQ(CameraLook::Normalize180(-190), 170);
  EXPECT_FLOAT_EQ(CameraLook::Normalize180(540), -180);
}

TEST(CameraLook, FirstTouchModeSteersWithTheOlderFinger) {
  SceneHarness h;
  h.Step();
  Look l(h);
  l.look->m_Sensitivity = {1, 1};
  auto& in = l.input;
  in.InjectFingerDown(1, {500, 300});
  in.InjectFingerDown(2, {800, 300});
  h.Step();
  float before = l.look->targetHorizontalRot;
  in.InjectFingerMove(2, {900, 300});  // the younger finger moves: nothing
  h.Step();
  EXPECT_FLOAT_EQ(l.look->targetHorizontalRot, before);
  in.InjectFingerUp(1, {500, 300});
  h.Step();
  in.InjectFingerMove(2, {960, 300});  // now it is the first
  h.Step();
  EXPECT_GT(l.look->targetHorizontalRot, before);
}

}  // namespace
