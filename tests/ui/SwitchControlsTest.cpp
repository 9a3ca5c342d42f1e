/*
 * Drives three UI controls through a UiTestScene, with both direct calls and simulated pointer
 * input. Each test builds its elements in the callback given to the scene and keeps raw pointers
 * to them, so the scene has to outlive every use of those pointers. Listeners bump local counters,
 * which lets the tests tell a change of state from a change that also runs events.
 */
#include "engine/core/Log.h"
#include "engine/ui/UiTestScene.h"
#include "ui/SliderPro.h"
#include "ui/Switch.h"
#include "ui/ToggleSwitch.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using testing_support::UiTestScene;

TEST(Switch, WritingIsOnAlwaysRunsItsEventAndPressFlips) {
  game::Switch* sw = nullptr;
  ui::Image *on = nullptr, *off = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    auto* o = t.Element("musicSwitch", {100, 100, 100, 50});
    sw = o->AddComponent<game::Switch>();
    on = t.Element("on", {100, 100, 50, 50}, o)->AddComponent<ui::Image>();
    off = t.Element("off", {150, 100, 50, 50}, o)->AddComponent<ui::Image>();
    sw->onImg = on;
    sw->offImg = off;  // the second pair stays unset
  });
  int ons = 0, offs = 0;
  sw->onEvent.AddListener([&] { ++ons; });
  sw->offEvent.AddListener([&] { ++offs; });
  sw->IsOn(true);
  sw->IsOn(true);
  EXPECT_EQ(ons, 2) << "already on, written again: runs again";
  EXPECT_TRUE(on->gameObject()->activeSelf());
  EXPECT_FALSE(off->gameObject()->activeSelf());
  // The point lies in the child image's rectangle (x 100 to 150), so this also checks that a tap
  // on a child reaches the switch on its parent.
  w.Tap(0, {120, 120});  // on the "on" image inside the switch
  EXPECT_FALSE(sw->IsOn());
  EXPECT_EQ(offs, 1);
  EXPECT_TRUE(off->gameObject()->activeSelf());
  // SetUi changes the state without running events: ons stays at 2 although the switch goes from
  // off to on.
  sw->SetUi(true);
  EXPECT_EQ(ons, 2);
  EXPECT_TRUE(sw->IsOn());
}

TEST(ToggleSwitch, WithoutSliderSaysSoAndDoesNotCrash) {
  // Capture has to start before the scene exists, because the message is expected from the
  // toggle's setup while the scene is built.
  log::EnableCapture(true);
  game::ToggleSwitch* toggle = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) { toggle = t.Element("toggle", {0, 0, 10, 10})->AddComponent<game::ToggleSwitch>(); });
  auto lines = log::TakeCaptured();
  log::EnableCapture(false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "No slider found!");
  toggle->Toggle();
  w.Step(40);
  EXPECT_TRUE(toggle->CurrentValue);
  EXPECT_EQ(toggle->sliderValue, 1.f);
}

TEST(ToggleSwitch, ClickSlidesAlongTheEaseAndReportsChanges) {
  game::ToggleSwitch* toggle = nullptr;
  ui::Slider* slider = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    auto* o = t.Element("toggle", {100, 100, 120, 60});
    toggle = o->AddComponent<game::ToggleSwitch>();
    slider = t.Element("slider", {100, 100, 120, 60}, o)->AddComponent<ui::Slider>();
    toggle->_slider = slider;
  });
  EXPECT_FALSE(slider->interactable);
  EXPECT_EQ(slider->colors.disabledColor, glm::vec4(1.f));
  EXPECT_EQ(slider->transition, ui::Transition::None);
  int ons = 0, offs = 0;
  toggle->onToggleOn.AddListener([&] { ++ons; });
  toggle->onToggleOff.AddListener([&] { ++offs; });

  // (160, 130) is the centre of the 120x60 slider, so a slider that took the press would read 0.5.
  w.Tap(0, {160, 130});  // lands on the (non-interactive) slider; the click reaches the toggle
  EXPECT_TRUE(toggle->CurrentValue);
  EXPECT_EQ(ons, 1);
  EXPECT_LT(slider->value(), 0.05f) << "a press on the slider itself does not set it (0.5 there)";
  w.Step(14);  // the click's frame plus 15 more: 0.25 s into the slide, halfway along the ease
  EXPECT_NEAR(slider->value(), 0.5f, 0.03f);
  EXPECT_LT(slider->value(), 0.5f + 0.1f);
  w.Step(20);
  EXPECT_EQ(slider->value(), 1.f);
  EXPECT_FALSE(toggle->animating());

  toggle->ToggleByGroupManager(true);  // no change: no callback
  EXPECT_EQ(ons, 1);
  toggle->SetState(false);
  EXPECT_EQ(slider->value(), 0.f);
  EXPECT_EQ(offs, 0) << "SetState runs no callbacks";
  // SetState left the toggle off, so the next Toggle turns it on and ons goes from 1 to 2.
  toggle->animationDuration = 0;
  toggle->Toggle();
  EXPECT_EQ(slider->value(), 1.f) << "no duration: jumps";
  EXPECT_EQ(ons, 2);

  game::EaseInOutCurve c;
  EXPECT_EQ(c.Evaluate(-1), 0.f);
  EXPECT_EQ(c.Evaluate(0.5f), 0.5f);
  // 0.028 is 3t^2 - 2t^3 at t = 0.1, that is 0.03 - 0.002; inputs outside 0 to 1 give the end
  // values.
  EXPECT_NEAR(c.Evaluate(0.1f), 0.028f, 1e-4);
  EXPECT_EQ(c.Evaluate(2), 1.f);
}

TEST(SliderPro, ValueClampsFillsAndPlacesHandle) {
  game::SliderPro* bar = nullptr;
  ui::Image* fill = nullptr;
  ui::RectWidget* handle = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    auto* o = t.Element("loading", {100, 600, 400, 20});
    bar = o->AddComponent<game::SliderPro>();
    fill = t.Element("fill", {100, 600, 400, 20}, o)->AddComponent<ui::Image>();
    fill->raycastTarget = false;
    handle = t.Element("handle", {90, 590, 20, 40}, o)->GetComponent<ui::RectWidget>();
    bar->Fill = fill;
    bar->Handle = handle;
  });
  int ups = 0;
  bar->actOnUp.AddListener([&] { ++ups; });
  bar->Value(1.5f);
  EXPECT_EQ(bar->Value(), 1.f);
  EXPECT_EQ(fill->fillAmount, 1.f);
  // The handle's midpoint offset is the value times the bar's width: 1 * 400.
  EXPECT_EQ((handle->offsetMin + handle->offsetMax) * 0.5f, glm::vec2(400, 0));
  bar->Value(-2);
  EXPECT_EQ(bar->Value(), 0.f);

  // The bar starts at x = 100 and is 400 wide: (200 - 100) / 400 = 0.25, and x = 400 below gives
  // 0.75. Only the release runs actOnUp.
  w.Down(0, {200, 610});
  EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
  w.Move(0, {400, 610});
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  EXPECT_EQ(ups, 0);
  w.Up(0, {400, 610});
  EXPECT_EQ(ups, 1);
}

}  // namespace
