/*
 * Checks how touches find their target and what buttons, sliders and named-control lookup make of
 * them. Each test builds its objects in the callback given to UiTestScene, which fills pointers
 * captured from the test, and then plays finger input. Down, Move, Up and Tap can be checked
 * straight away, while raw Inject calls are followed by a Step before their effect is read. A
 * press belongs to the object it began on until that finger is lifted or the press is canceled,
 * and most button cases follow from this.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::ui;
using testing_support::PointerRecorder;
using testing_support::UiTestScene;

// Two overlapping panels, a button with a label, a hidden button and a picture that lets
// touches through.
struct Layout {
  // Filled in by the scene's setup callback, so they are null until the scene has been built.
  GameObject *back = nullptr, *front = nullptr, *button = nullptr, *label = nullptr, *hidden = nullptr,
             *glass = nullptr, *overlay = nullptr;
};

TEST(UiHitTest, TopmostActiveTargetWins) {
  Layout l;
  UiTestScene w([&](Scene& s, UiTestScene& t) {
    l.back = t.Element("back", {0, 0, 400, 400});
    l.back->AddComponent<Image>();
    l.front = t.Element("front", {200, 200, 400, 400});  // later sibling: drawn over `back`
    l.front->AddComponent<Image>();
    l.button = t.Element("button", {700, 100, 200, 100});
    l.button->AddComponent<Button>();  // a button takes touches even without an image
    l.label = t.Element("label", {720, 120, 50, 50}, l.button);
    l.label->AddComponent<Image>()->raycastTarget = false;
    l.hidden = t.Element("hidden", {1000, 100, 100, 100});
    l.hidden->AddComponent<Image>();
    l.hidden->SetActive(false);
    l.glass = t.Element("glass", {1000, 400, 100, 100});
    l.glass->AddComponent<Image>()->raycastTarget = false;
    // A second canvas with a higher sort order covers the first one.
    auto* top = s.CreateObject("TopCanvas");
    top->AddComponent<Canvas>()->sortOrder = 5;
    l.overlay = t.Element("overlay", {0, 600, 100, 100}, top);
    l.overlay->AddComponent<Image>();
    // Created after the overlay at the same place but on the first canvas, so the point they share
    // shows that the sort order of the canvases outweighs creation order.
    auto* under = t.Element("under", {0, 600, 100, 100});
    under->AddComponent<Image>();
  });
  // At (300, 300) both panels overlap and the later one wins. At (730, 130) the label lies over
  // the button but takes no touches, so the button is hit. The hidden element, the glass and an
  // empty spot all give null.
  struct {
    glm::vec2 p;
    GameObject* hit;
  } cases[] = {
      {{100, 100}, l.back},     {{300, 300}, l.front},   {{500, 500}, l.front},  {{730, 130}, l.button},
      {{1050, 150}, nullptr},   {{1050, 450}, nullptr},  {{640, 700}, nullptr},  {{50, 650}, l.overlay},
  };
  for (auto& c : cases) {
    EXPECT_EQ(w.events->Raycast(c.p), c.hit) << c.p.x << "," << c.p.y;
    // IsOverUI takes no event system, yet it must agree with the raycast at every point.
    EXPECT_EQ(IsOverUI(c.p), c.hit != nullptr) << c.p.x << "," << c.p.y;
  }
}

// One finger's path over a single button, with the pointer events the button's object should
// record, in order, and the clicks that should follow.
struct ButtonCase {
  const char* name;
  std::vector<glm::vec2> path;  // down at the first point, moves through the rest, up at the last
  const char* events;
  int clicks;
};

TEST(UiButton, PointerSequences) {
  const glm::vec2 in{150, 150}, in2{160, 170}, out{600, 600};
  // Up goes to the object that was pressed, even when the finger has left it. A click also needs
  // the release to be over that object, so sliding off and back still clicks. A press that began
  // outside gives the button nothing but the enter.
  ButtonCase cases[] = {
      {"tap", {in}, "enter down up click", 1},
      {"move inside", {in, in2}, "enter down up click", 1},
      {"slide off and release outside", {in, out}, "enter down exit up", 0},
      {"slide off and back", {in, out, in2}, "enter down exit enter up click", 1},
      {"press outside, release inside", {out, in}, "enter", 0},
  };
  for (auto& c : cases) {
    PointerRecorder* rec = nullptr;
    Button* button = nullptr;
    UiTestScene w([&](Scene&, UiTestScene& t) {
      auto* o = t.Element("b", {100, 100, 100, 100});
      button = o->AddComponent<Button>();
      rec = o->AddComponent<PointerRecorder>();
      // Drag events are masked out so that moves add no words to the expected sequences.
      rec->bits = ~unsigned(kPointerDrag);
    });
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    w.Down(0, c.path.front());
    // Comparing with one point is enough because no path begins at the other inside point.
    EXPECT_EQ(button->isPressed(), c.path.front() == in) << c.name;
    for (size_t i = 1; i < c.path.size(); ++i) w.Move(0, c.path[i]);
    w.Up(0, c.path.back());
    EXPECT_EQ(rec->Joined(), c.events) << c.name;
    EXPECT_EQ(clicks, c.clicks) << c.name;
    EXPECT_FALSE(button->isPressed()) << c.name;
  }
}

TEST(UiButton, NotInteractableOrCanceledGivesNoClick) {
  Button* button = nullptr;
  PointerRecorder* rec = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    auto* o = t.Element("b", {100, 100, 100, 100});
    button = o->AddComponent<Button>();
    rec = o->AddComponent<PointerRecorder>();
  });
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->interactable = false;
  w.Tap(0, {150, 150});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->TintColor(), button->colors.disabledColor);

  button->interactable = true;
  // Drops what the first tap recorded, so the comparison below covers the second press alone.
  rec->seen.clear();
  w.Down(3, {150, 150});
  EXPECT_TRUE(button->isPressed());
  w.input.InjectFocus(false);  // the app loses focus mid-press
  w.Step();
  // Losing focus still ends the press with an up, marked as canceled, so the button does not stay
  // pressed. No click follows and the finger is forgotten.
  EXPECT_EQ(rec->Joined(), "enter down up(cancel)");
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(w.events->HasPointer(3));
}

TEST(UiButton, ClickOnChildReachesButtonAndTwoFingersAreIndependent) {
  Button *a = nullptr, *b = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    auto* oa = t.Element("a", {0, 0, 100, 100});
    a = oa->AddComponent<Button>();
    t.Element("icon", {10, 10, 50, 50}, oa)->AddComponent<Image>();  // catches the touch
    b = t.Element("b", {200, 0, 100, 100})->AddComponent<Button>();
  });
  int ca = 0, cb = 0;
  a->onClick.AddListener([&] { ++ca; });
  b->onClick.AddListener([&] { ++cb; });
  // Both fingers go down before a single Step, so the two presses are handled in the same frame.
  w.input.InjectFingerDown(0, {20, 20});
  w.input.InjectFingerDown(1, {250, 50});
  w.Step();
  EXPECT_TRUE(a->isPressed());
  EXPECT_TRUE(b->isPressed());
  w.Up(1, {250, 50});
  EXPECT_EQ(cb, 1);
  EXPECT_TRUE(a->isPressed()) << "lifting one finger leaves the other pressed";
  w.Up(0, {20, 20});
  EXPECT_EQ(ca, 1);
}

TEST(UiButton, DestroyedWhilePressedIsForgotten) {
  GameObject* o = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    o = t.Element("b", {100, 100, 100, 100});
    o->AddComponent<Button>();
  });
  int clicks = 0;
  o->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  w.Down(0, {150, 150});
  // The object goes away between press and release, so the Up that follows has to find neither the
  // pressed button nor a target under the finger. The pointer must not be used after this.
  w.rt.Destroy(o);
  w.Up(0, {150, 150});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(IsOverUI({150, 150}));
}

TEST(UiSlider, DragSetsValueFromFingerX) {
  Slider* slider = nullptr;
  Image* fill = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    auto* o = t.Element("volume", {100, 100, 200, 40});
    slider = o->AddComponent<Slider>();
    fill = t.Element("fill", {100, 100, 200, 40}, o)->AddComponent<Image>();
    fill->raycastTarget = false;
    slider->fillImage = fill;
  });
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  // The slider spans x from 100 to 300, so a finger at 150 gives (150 - 100) / 200 = 0.25. The
  // press alone sets the value, with no move needed.
  w.Down(0, {150, 120});
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  w.Move(0, {400, 120});  // past the end: clamped
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
  w.Move(0, {500, 120});  // still 1: no change reported
  w.Up(0, {500, 120});
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.f}));
  EXPECT_FLOAT_EQ(fill->fillAmount, 1.f);

  slider->interactable = false;
  // This x would give 0.05, but a slider that is not interactable ignores the finger.
  w.Tap(0, {110, 120});
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
  // Setting the value from code works even while the slider is not interactable, and is clamped to
  // the range in the same way.
  slider->SetValue(-3.f);
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
}

TEST(UiControls, FoundByNamePreferringActiveOnes) {
  GameObject *hiddenDig = nullptr, *dig = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    // The inactive twin is created first, so a lookup that simply took the first match by name
    // would return the wrong one.
    hiddenDig = t.Element("digButton", {0, 0, 10, 10});
    hiddenDig->AddComponent<Button>();
    hiddenDig->SetActive(false);
    dig = t.Element("digButton", {20, 0, 10, 10});
    dig->AddComponent<Button>();
    t.Element("picture", {40, 0, 10, 10})->AddComponent<Image>();  // not a control
    t.Element("volume", {60, 0, 10, 10})->AddComponent<Slider>();
  });
  Scene& s = *w.rt.activeScene();
  EXPECT_EQ(FindControl(s, "digButton"), dig);
  EXPECT_EQ(FindControl(s, "picture"), nullptr);
  EXPECT_EQ(FindControl(s, "nothing"), nullptr);
  // The name shared by two buttons is listed once, and the picture is left out because it is not a
  // control.
  EXPECT_EQ(ListControls(s), (std::vector<std::string>{"digButton", "volume"}));
  EXPECT_TRUE(IsControlReachable(*dig));
  EXPECT_FALSE(IsControlReachable(*hiddenDig));
}

}  // namespace
