#include "engine/ui/Joystick.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::ui;
using testing_support::UiTestScene;

struct StickScene : UiTestScene {
  Joystick* stick = nullptr;
  StickScene() {
    Load([this](Scene&, UiTestScene& t) {
          // Base 200 px wide at the bottom left: centre (140, 580), radius 100.
          auto* base = t.Element("joystick", {40, 480, 200, 200});
          base->AddComponent<Image>();
          stick = base->AddComponent<Joystick>();
          auto* knob = base->scene()->CreateObject("knob", base);
          stick->knob = knob->AddComponent<RectWidget>();
          stick->knob->SetBox({0.5f, 0.5f}, {0, 0}, {80, 80});
    });
  }
};

TEST(UiJoystick, FingerFromInsideBaseDrivesAxes) {
  StickScene w;
  w.Down(0, {140, 580});
  EXPECT_EQ(w.stick->Axes(), glm::vec2(0.f));
  w.Move(0, {190, 580});
  EXPECT_NEAR(w.stick->Horizontal(), 0.5f, 1e-5);
  w.Move(0, {140, 480});  // up the screen is forward
  EXPECT_NEAR(w.stick->Vertical(), 1.f, 1e-5);
  w.Move(0, {440, 280});  // far outside: clamped to the rim
  EXPECT_NEAR(glm::length(w.stick->Axes()), 1.f, 1e-5);
  EXPECT_NEAR(w.stick->knob->ScreenRect().center().x, 140 + 100 * std::sqrt(0.5f), 0.01);

  w.Down(1, {150, 590});  // a second finger on the base is ignored meanwhile
  EXPECT_NEAR(glm::length(w.stick->Axes()), 1.f, 1e-5);
  w.Up(0, {440, 280});
  EXPECT_EQ(w.stick->Axes(), glm::vec2(0.f));
  EXPECT_EQ(w.stick->knob->ScreenRect().center(), glm::vec2(140, 580));
}

TEST(UiJoystick, FingerStartingOutsideDoesNothingAndKeysFeedTheSameAxes) {
  StickScene w;
  w.Down(0, {600, 300});
  w.Move(0, {140, 580});
  EXPECT_EQ(w.stick->Axes(), glm::vec2(0.f));
  w.Up(0, {140, 580});

  w.input.InjectKey(input::Key::W, true);
  w.input.InjectKey(input::Key::D, true);
  w.Step();
  EXPECT_NEAR(w.stick->Horizontal(), std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(w.stick->Vertical(), std::sqrt(0.5f), 1e-5);
  w.Down(0, {140, 680});  // a finger takes over from the keys while it holds the stick
  EXPECT_NEAR(w.stick->Vertical(), -1.f, 1e-5);
  w.Up(0, {140, 680});
  EXPECT_NEAR(w.stick->Vertical(), std::sqrt(0.5f), 1e-5);
  w.input.InjectKey(input::Key::W, false);
  w.input.InjectKey(input::Key::D, false);
  w.Step();
  EXPECT_EQ(w.stick->Axes(), glm::vec2(0.f));
}

}  // namespace
