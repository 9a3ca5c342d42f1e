#include "game/player/CameraLook.h"

#include "app/lib/InputScript.h"
#include "engine/input/ScriptPlayer.h"
#include "game/player/PlayerDigger.h"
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

TEST(CameraLook, ADragTurnsByItsLengthAtAnyFrameRate) {
  for (float fps : {60.f, 27.f}) {
    SCOPED_TRACE(fps);
    SceneHarness h;
    h.frameTime = 1.f / fps;
    h.Step();
    Look l(h);
    ASSERT_NE(l.look, nullptr);
    l.look->m_Sensitivity = {1, 1};
    float yaw0 = l.look->targetHorizontalRot;
    l.Drag(1, {640, 300}, {0, 200}, 20);
    EXPECT_NEAR(l.look->targetVerticalRot, 200.f / 60.f, 0.01f) << "sensitivity 1 is 1/60 degree a pixel";
    l.Drag(1, {640, 300}, {120, 0}, 7);
    EXPECT_NEAR(l.look->targetHorizontalRot - yaw0, 2.f, 0.01f);
    h.StepSeconds(1);
    EXPECT_NEAR(l.look->currentVerticalRot, l.look->targetVerticalRot, 0.01f) << "the view catches up";
  }
}

// One script of mouse drags and arrow keys, played by the same scripted player the game
// program uses, at a phone's slow 27 frames a second and at 60: the view ends up the same. The
// keys go down and up on whole thirds of a second, which both rates hit exactly; elsewhere a
// key is seen up to a frame late, as a player's is.
TEST(CameraLook, OneScriptTurnsTheSameAt27And60FramesASecond) {
  const std::string script = R"(
{"at":0.5,"look":[300,-80],"for":0.7}
{"at":1.6666666667,"key":"Right","for":1}
{"at":2.3333333333,"key":"Down","for":0.3333333333}
{"at":3.0,"look":[-150,40],"for":0.3}
{"at":3.6666666667,"key":"Left","for":0.3333333333}
)";
  struct View {
    float yaw, pitch, keyTurn;
  };
  auto play = [&](float fps) {
    SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 16); });
    double dt = 1.0 / fps;
    h.frameTime = static_cast<float>(dt);
    std::string err;
    auto actions = app::ParseInputScript(script, "look.jsonl", &err);
    EXPECT_TRUE(actions) << err;
    engine::input::ScriptPlayer player(actions.value_or(std::vector<engine::input::ScriptAction>{}));
    auto* look = h.scene().FindObjectOfType<CameraLook>();
    float beforeKey = 0, afterKey = 0;
    long frames = std::lround(5.0 * fps);
    for (long i = 0; i <= frames; ++i) {
      double now = i * dt;
      if (std::abs(now - 1.5) < dt / 2) beforeKey = look->targetHorizontalRot;
      if (std::abs(now - 2.8) < dt / 2) afterKey = look->targetHorizontalRot;
      player.Apply(now, h.systems().input, h.scene());
      h.rt().Frame(h.frameTime);
    }
    return View{look->currentHorizontalRot, look->currentVerticalRot, afterKey - beforeKey};
  };
  View slow = play(27), fast = play(60);
  EXPECT_NEAR(slow.yaw, fast.yaw, 1.f);
  EXPECT_NEAR(slow.pitch, fast.pitch, 1.f);
  EXPECT_GT(std::abs(fast.yaw), 20.f) << "the script did turn the view";
  EXPECT_GT(std::abs(fast.pitch), 3.f);
  // The arrows turn in degrees per second: Right held one second, at the default look speed.
  for (const View& v : {slow, fast}) EXPECT_NEAR(v.keyTurn, 90.f, 1.f);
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

// A scripted turn (a lesson turning the view to a place) hands the view back where it left it:
// no frame jumps when the free look resumes, even when the turn looked steeper than a drag may.
TEST(CameraLook, FreeLookResumesAfterAScriptedTurnWithoutASnap) {
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 16); });
  h.Step(5);
  Look l(h);
  auto* digger = game::PlayerDigger::instance;
  ASSERT_NE(digger, nullptr);
  engine::Transform* cam = l.look->m_CameraTransform;
  const glm::vec3 eye = cam->position();
  struct Case {
    const char* what;
    glm::vec3 target;
  } cases[] = {{"the bed's corner", eye + glm::vec3(-1.2f, -1.1f, 0.8f)},
               {"the floor at his toes, past the drag's clamp", eye + glm::vec3(0.05f, -1.6f, 0.1f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    digger->RotateTo(c.target);
    // The turn eases out; from its last half second on, through the hand-back to the free
    // look and a while after it, no frame may move the view by more than a hair.
    glm::vec3 aimed(0.f);
    float worst = 0;
    int freeFrames = 0;
    for (int i = 0; freeFrames < 30 && i < 300; ++i) {
      glm::vec3 before = cam->forward();
      h.Step();
      if (i * SceneHarness::kFrame > 1.5f)
        worst = std::max(worst, glm::degrees(std::acos(std::clamp(glm::dot(before, cam->forward()), -1.f, 1.f))));
      if (!l.look->isRotating && freeFrames++ == 0) aimed = cam->forward();
    }
    ASSERT_EQ(freeFrames, 30) << "the free look came back";
    EXPECT_LT(worst, 0.1f) << "degrees the view moved in a frame with nobody touching it";
    EXPECT_GT(glm::dot(aimed, glm::normalize(c.target - cam->position())), std::cos(glm::radians(3.f))) << "it faces the place";
    // A drag goes on from there: sideways turns only the yaw.
    float pitch = l.look->currentVerticalRot;
    l.Drag(1, {900, 300}, {60, 0}, 6);
    h.StepSeconds(1);
    EXPECT_NEAR(l.look->currentVerticalRot, pitch, 0.01f);
  }
}

}  // namespace
