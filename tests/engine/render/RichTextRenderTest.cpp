// Colour tags on screen: the tagged part of a HUD or world text shows in its colour, and the
// tags themselves take no room, so a tagged text sits exactly where its plain reading would.
// Skipped without a display.
#include "RenderFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Ui.h"

namespace render_test {
namespace {

bool Yellow(Rgba p) { return p.r > 180 && p.g > 180 && p.b < 80; }
bool White(Rgba p) { return p.r > 180 && p.g > 180 && p.b > 180; }

TEST_F(RenderTest, TaggedHudTextShowsItsColourAndMeasuresAsPlain) {
  const std::string tagged = "Pick up the junk<color=yellow> (1/3)</color>";
  engine::ui::Text* text = nullptr;
  Load([&](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* label = s.CreateObject("MissionText", canvas);
    // Reference pixels of a 1280x720 screen, drawn at half size on the 640x360 frame.
    label->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, {1200, 120});
    text = label->AddComponent<engine::ui::Text>();
    text->fontSize = 64;
    text->color = {1, 1, 1, 1};
    text->align = engine::ui::Align::Center;
  });
  struct Extent {
    int minX = kW, maxX = -1, yellow = 0, white = 0;
    double yellowX = 0, whiteX = 0;  // mean x of each colour
  };
  auto measure = [&] {
    Extent e;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Rgba p = At(x, y);
        if (p.luma() < 100) continue;
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        if (Yellow(p)) ++e.yellow, e.yellowX += x;
        if (White(p)) ++e.white, e.whiteX += x;
      }
    if (e.yellow) e.yellowX /= e.yellow;
    if (e.white) e.whiteX /= e.white;
    return e;
  };
  text->text = tagged;
  Frame();
  if (const char* d = std::getenv("UC_SCREENSHOT_DIR")) renderer_->SavePng(std::string(d) + "/richtext.png");
  Extent rich = measure();
  text->text = engine::ui::PlainText(tagged);
  Frame();
  Extent plain = measure();

  EXPECT_GT(rich.yellow, 100) << "the count in yellow";
  EXPECT_GT(rich.white, 200) << "the words in the base colour";
  EXPECT_GT(rich.yellowX, rich.whiteX) << "yellow is the end of the line";
  EXPECT_EQ(plain.yellow, 0);
  // Centred on the same point with the same width: no tag glyphs were laid out.
  EXPECT_NEAR(rich.minX, plain.minX, 1);
  EXPECT_NEAR(rich.maxX, plain.maxX, 1);
  EXPECT_LE(renderer_->stats().hudDrawCalls, 1) << "colours are per vertex, not per draw";
}

TEST_F(RenderTest, TaggedWorldTextShowsItsColour) {
  Load([&](engine::Scene& s) {
    auto* cam = s.CreateObject("Main Camera");
    cam->AddComponent<engine::render::Camera>();
    auto* t = s.CreateObject("Price");
    t->transform().SetPosition({0, 0, 5});
    auto* label = t->AddComponent<engine::render::WorldText>();
    label->text = "<color=#FF0000>$25</color>";
    label->size = 0.5f;
    label->color = {0, 1, 0, 1};
  });
  Frame();
  glm::vec3 c = engine::render::Camera::main->WorldToScreenPoint({0, 0, 5});
  int red = 0, green = 0;
  for (int y = static_cast<int>(c.y) - 25; y < c.y + 25; ++y)
    for (int x = static_cast<int>(c.x) - 60; x < c.x + 60; ++x) {
      Rgba p = At(x, y);
      red += p.r > 150 && p.g < 80;
      green += p.g > 150 && p.r < 80;
    }
  EXPECT_GT(red, 50) << "the tagged price";
  EXPECT_EQ(green, 0) << "nothing left in the base colour";
}

TEST_F(RenderTest, BadColourTagIsLoggedOnceNotEveryFrame) {
  // The renderer remembers texts it has warned about for the whole process, so each run of this
  // test (--gtest_repeat) needs a text of its own.
  static int run = 0;
  const std::string bad = "Dig<color=pnik> " + std::to_string(++run) + "m</color>";
  Load([&](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* label = s.CreateObject("MissionText", canvas);
    label->AddComponent<engine::ui::RectWidget>()->SetBox({0.5f, 0.5f}, {0, 0}, {600, 60});
    label->AddComponent<engine::ui::Text>()->text = bad;
  });
  engine::log::EnableCapture(true);
  engine::log::TakeCaptured();
  for (int i = 0; i < 3; ++i) Frame();
  int told = 0;
  for (const std::string& line : engine::log::TakeCaptured()) told += line.find(bad) != std::string::npos;
  engine::log::EnableCapture(false);
  EXPECT_EQ(told, 1);
  EXPECT_GT(MeanLuma(0, 0, kW, kH), 0.5) << "the text still draws, tag and all";
}

}  // namespace
}  // namespace render_test
