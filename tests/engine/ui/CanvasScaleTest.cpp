// The canvas scales its reference layout by the smaller axis, keeps anchors on the real screen,
// and the hit test, the stick and the banners that give way to dialogs follow it.
#include "engine/ui/HideWhileModal.h"
#include "engine/ui/Joystick.h"
#include "UiTestScene.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace engine;
using namespace engine::ui;
using testing_support::UiTestScene;

TEST(CanvasScale, OffsetsScaleByTheSmallerAxisAndAnchorsFollowTheScreen) {
  RectWidget* corner = nullptr;  // 200x100, 20 px in from the bottom right corner
  RectWidget* child = nullptr;   // 40x40 at the corner's centre
  UiTestScene w([&](Scene& s, UiTestScene& t) {
    auto* o = s.CreateObject("corner", t.canvas);
    corner = o->AddComponent<RectWidget>();
    corner->SetBox({1, 1}, {-120, -70}, {200, 100});
    o->AddComponent<Image>();
    child = s.CreateObject("child", o)->AddComponent<RectWidget>();
    child->SetBox({0.5f, 0.5f}, {0, 0}, {40, 40});
  });
  struct Case {
    glm::vec2 screen;
    float scale;
  };
  const Case cases[] = {{{1280, 720}, 1.f}, {{640, 360}, 0.5f}, {{800, 600}, 0.625f}, {{2560, 1440}, 2.f}, {{720, 1280}, 0.5625f}};
  for (const Case& c : cases) {
    w.input.InjectScreenSize(c.screen);
    w.Step();
    Canvas* canvas = w.canvas->GetComponent<Canvas>();
    ASSERT_EQ(canvas->screenSize, c.screen);
    EXPECT_FLOAT_EQ(canvas->scale(), c.scale);
    Rect r = corner->ScreenRect();
    EXPECT_EQ(r.max, c.screen - 20.f * c.scale) << c.screen.x << "x" << c.screen.y;
    EXPECT_EQ(r.size(), glm::vec2(200, 100) * c.scale);
    EXPECT_EQ(child->ScreenRect().size(), glm::vec2(40 * c.scale));
    EXPECT_EQ(RaycastUi(w.rt, r.center()), corner->gameObject()) << "the hit test uses the scaled rectangles";
    EXPECT_EQ(RaycastUi(w.rt, r.min - glm::vec2(2.f)), nullptr);
  }
}

TEST(CanvasScale, TheStickTravelsItsScaledRadius) {
  Joystick* stick = nullptr;
  UiTestScene w([&](Scene& s, UiTestScene& t) {
    auto* base = s.CreateObject("stick", t.canvas);
    base->AddComponent<RectWidget>()->SetBox({0, 1}, {170, -170}, {200, 200});
    base->AddComponent<Image>();
    stick = base->AddComponent<Joystick>();
    stick->knob = s.CreateObject("knob", base)->AddComponent<RectWidget>();
    stick->knob->SetBox({0.5f, 0.5f}, {0, 0}, {80, 80});
  });
  w.input.InjectScreenSize({640, 360});
  w.Step();
  glm::vec2 c = stick->BaseCenter();
  EXPECT_EQ(c, glm::vec2(85, 275));
  w.Down(0, c);
  w.Move(0, c + glm::vec2(25, 0));  // half of the 50 px radius the 100 px one became
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5);
  EXPECT_NEAR(stick->knob->ScreenRect().center().x, c.x + 25, 1e-3) << "the knob sits under the finger";
  EXPECT_EQ(stick->ScreenPointFor({1, 0}), c + glm::vec2(50, 0));
}

TEST(CanvasScale, ABannerGivesWayWhileADialogIsShownAndComesBack) {
  GameObject *dialog = nullptr, *banner = nullptr;
  Image* hiddenByOwner = nullptr;
  UiTestScene w([&](Scene&, UiTestScene& t) {
    dialog = t.Element("dialog", {340, 100, 600, 500});
    dialog->AddComponent<Image>();
    dialog->AddComponent<ModalPanel>();
    dialog->SetActive(false);
    banner = t.Element("banner", {300, 400, 680, 56});
    banner->AddComponent<Image>();
    banner->AddComponent<HideWhileModal>();
    auto* text = t.Element("bannerText", {300, 400, 680, 56}, banner);
    text->AddComponent<Text>()->text = "Tap UPGRADES";
    hiddenByOwner = t.Element("bannerBadge", {300, 400, 20, 20}, banner)->AddComponent<Image>();
    hiddenByOwner->SetEnabled(false);
  });
  w.Step();
  EXPECT_EQ(RaycastUi(w.rt, {640, 420}), banner);
  dialog->SetActive(true);
  w.Step();
  EXPECT_FALSE(banner->GetComponent<Image>()->enabled());
  EXPECT_FALSE(banner->transform().children()[0]->gameObject()->GetComponent<Text>()->enabled());
  EXPECT_EQ(RaycastUi(w.rt, {640, 420}), dialog) << "the banner no longer covers the dialog";
  dialog->SetActive(false);
  w.Step();
  EXPECT_TRUE(banner->GetComponent<Image>()->enabled());
  EXPECT_TRUE(banner->transform().children()[0]->gameObject()->GetComponent<Text>()->enabled());
  EXPECT_FALSE(hiddenByOwner->enabled()) << "what its owner switched off stays off";
}

}  // namespace

namespace {

// A banner keeps a strip at the bottom centre clear: boxes at the bottom edge in its columns
// stand on top of it (with their children), a tall dialog rises just clear of it, the rest of
// the layout keeps its place.
TEST(CanvasKeepClear, BoxesAtTheBottomInTheStripsColumnsStandOnTopOfIt) {
  using namespace engine;
  using namespace engine::ui;
  struct Node {
    const char* name;
    glm::vec2 anchorMin, anchorMax, centre, size;
    const char* parent;  // null: the canvas
    float rises;         // pixels it moves up while the strip is kept, at 640x360
  };
  const Node nodes[] = {
      {"lessonBar", {0.5f, 1}, {0.5f, 1}, {0, -44}, {580, 66}, nullptr, 50},   // in the columns
      {"lessonText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 40}, "lessonBar", 50},  // follows its parent
      {"stick", {0, 1}, {0, 1}, {170, -170}, {220, 220}, nullptr, 0},          // left of the strip
      {"dig", {1, 1}, {1, 1}, {-110, -130}, {150, 150}, nullptr, 0},           // right of it
      {"crosshair", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {12, 12}, nullptr, 0}, // not at the bottom
      {"busted", {0, 0}, {1, 1}, {0, 0}, {0, 0}, nullptr, 0},                  // stretched: stays
      {"giveUp", {0.5f, 1}, {0.5f, 1}, {-330, -140}, {280, 90}, "busted", 50}, // the bottom of a full panel
      {"dialog", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 360}, nullptr, 0},
      {"dialogButton", {0.5f, 1}, {0.5f, 1}, {0, -50}, {240, 70}, "dialog", 0}, // its parent ends above
      {"tallDialog", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {600, 560}, nullptr, 20},  // clears it, no more
      {"tallButton", {0.5f, 1}, {0.5f, 1}, {0, -56}, {240, 64}, "tallDialog", 20},
      {"fullDialog", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 720}, nullptr, 0},    // no room above it
  };
  std::map<std::string, RectWidget*> w;
  UiTestScene t([&](Scene& s, UiTestScene& u) {
    for (const Node& n : nodes) {
      auto* r = s.CreateObject(n.name, n.parent ? w.at(n.parent)->gameObject() : u.canvas)->AddComponent<RectWidget>();
      r->anchorMin = n.anchorMin;
      r->anchorMax = n.anchorMax;
      r->offsetMin = n.centre - n.size * 0.5f;
      r->offsetMax = n.centre + n.size * 0.5f;
      if (n.anchorMin != n.anchorMax) r->offsetMin = r->offsetMax = glm::vec2(0.f);
      w[n.name] = r;
    }
  });
  t.input.InjectScreenSize({640, 360});
  t.Step();
  Canvas* canvas = t.canvas->GetComponent<Canvas>();
  std::map<std::string, Rect> before;
  for (const Node& n : nodes) before[n.name] = w[n.name]->ScreenRect();
  canvas->keepClear = {160, 480, 50};  // a 320x50 banner at the bottom centre
  for (const Node& n : nodes) {
    SCOPED_TRACE(n.name);
    const Rect r = w[n.name]->ScreenRect();
    EXPECT_EQ(r.min, before[n.name].min - glm::vec2(0, n.rises));
    EXPECT_EQ(r.max, before[n.name].max - glm::vec2(0, n.rises));
  }
  canvas->keepClear = {};
  EXPECT_EQ(w["lessonBar"]->ScreenRect().min, before["lessonBar"].min) << "an empty strip moves nothing";
}

}  // namespace
