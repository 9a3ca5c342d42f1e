// The canvas scales its reference layout by the smaller axis, keeps anchors on the real screen,
// and the hit test, the stick and the banners that give way to dialogs follow it.
#include "engine/ui/HideWhileModal.h"
#include "engine/ui/Joystick.h"
#include "UiTestScene.h"

#include <gtest/gtest.h>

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
