// What the HUD draws beyond plain boxes: turned elements, wrapped and outlined texts, measured
// by the same layout the layout checks use.
#include "engine/core/Transform.h"
#include "engine/render/FontMetrics.h"
#include "engine/ui/Ui.h"
#include "RenderFixture.h"

#include <cstdlib>

namespace render_test {
namespace {

// The box around the pixels that pass `lit`, or an empty box.
template <typename F> engine::ui::Rect LitBox(const RenderTest* t, F lit, int w, int h) {
  engine::ui::Rect r{{1e9f, 1e9f}, {-1.f, -1.f}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (lit(x, y)) r.min = glm::min(r.min, glm::vec2(x, y)), r.max = glm::max(r.max, glm::vec2(x + 1, y + 1));
  (void)t;
  return r;
}

TEST_F(RenderTest, AHudElementTurnsAboutItsCentreWithItsChildren) {
  engine::GameObject* bar = nullptr;
  Load([&](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    bar = s.CreateObject("Pointer", canvas);  // a long bar, 400x40 reference pixels: 200x20 drawn
    bar->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, {400, 40});
    bar->AddComponent<engine::ui::Image>()->color = {1, 0, 0, 1};
    auto* tip = s.CreateObject("Tip", bar);  // a green square at the bar's right end
    tip->AddComponent<engine::ui::RectWidget>()->SetBox({1, 0.5f}, {-20, 0}, {40, 40});
    tip->AddComponent<engine::ui::Image>()->color = {0, 1, 0, 1};
  });
  auto red = [&](int x, int y) { return At(x, y).r > 200 && At(x, y).g < 60; };
  auto green = [&](int x, int y) { return At(x, y).g > 200 && At(x, y).r < 60; };
  Frame();
  engine::ui::Rect flat = LitBox(this, [&](int x, int y) { return red(x, y) || green(x, y); }, kW, kH);
  EXPECT_NEAR(flat.size().x, 200, 1);
  EXPECT_NEAR(flat.size().y, 20, 1);
  // A quarter turn counter-clockwise: the bar stands upright and its right end points up.
  bar->transform().SetLocalEulerAngles({0, 0, 90});
  Frame();
  if (const char* d = std::getenv("UC_SCREENSHOT_DIR")) renderer_->SavePng(std::string(d) + "/turned.png");
  engine::ui::Rect up = LitBox(this, [&](int x, int y) { return red(x, y) || green(x, y); }, kW, kH);
  EXPECT_NEAR(up.size().x, 20, 1);
  EXPECT_NEAR(up.size().y, 200, 1);
  EXPECT_NEAR(up.center().x, 320, 1) << "about its centre";
  EXPECT_NEAR(up.center().y, 180, 1);
  engine::ui::Rect tip = LitBox(this, green, kW, kH);
  EXPECT_LT(tip.center().y, 180 - 80) << "the child turned with it, to the top";
}

TEST_F(RenderTest, AWrappingTextBreaksInsideItsWidthWhereItsMeasureSays) {
  engine::ui::Text* text = nullptr;
  engine::ui::RectWidget* rect = nullptr;
  Load([&](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* back = s.CreateObject("Banner", canvas);  // white, so a dark outline shows
    back->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, {700, 300});
    back->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 1};
    auto* o = s.CreateObject("HintText", back);
    rect = o->AddComponent<engine::ui::RectWidget>();
    rect->SetBox({0.5f, 0.5f}, {0, 0}, {500, 300});
    text = o->AddComponent<engine::ui::Text>();
    text->text = "Hide your tool, the hole and the dirt whenever the guard comes";
    text->fontSize = 40;
    text->color = {1, 1, 1, 1};
  });
  // Dark pixels on the white banner (the frame around it is black: no camera).
  auto dark = [&](int x, int y) { return x > 150 && x < 490 && y > 110 && y < 250 && At(x, y).luma() < 80; };
  text->wrap = true;
  Frame();
  engine::ui::Rect drawn = LitBox(this, dark, kW, kH);
  EXPECT_LT(drawn.max.x, drawn.min.x) << "white on white without an outline shows nothing";
  text->outlineWidth = 3;
  text->outlineColor = {0, 0, 0, 1};
  Frame();
  if (const char* d = std::getenv("UC_SCREENSHOT_DIR")) renderer_->SavePng(std::string(d) + "/wrapped.png");
  drawn = LitBox(this, dark, kW, kH);
  engine::ui::Rect box = rect->ScreenRect();
  engine::ui::Rect measured = engine::render::DrawnTextRect(*text, box);
  EXPECT_GE(drawn.min.x, box.min.x - 2) << "inside its rectangle's width";
  EXPECT_LE(drawn.max.x, box.max.x + 2);
  EXPECT_GT(measured.size().y, 2.5f * 40 * 0.5f) << "three lines or more";
  // The glyphs (and their 1.5 px outline) lie within the measured block.
  const float slack = 1.5f + 2.f;
  EXPECT_GE(drawn.min.x, measured.min.x - slack);
  EXPECT_LE(drawn.max.x, measured.max.x + slack);
  EXPECT_GE(drawn.min.y, measured.min.y - slack);
  EXPECT_LE(drawn.max.y, measured.max.y + slack);
  EXPECT_GT(drawn.size().x, measured.size().x * 0.8f) << "the measure is not loose either";
}

}  // namespace
}  // namespace render_test
