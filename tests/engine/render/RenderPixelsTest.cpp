// What a person would see, read back from an offscreen frame: the night sky is darker than the
// day sky, HUD images and texts land in their rectangles with their fills, the outline rings
// what is seen of the targeted object only, and the cell-block view keeps its draw budget. Skipped without a
// display.
#include "RenderFixture.h"

#include "engine/fx/Particles.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"

#include <cstring>

namespace render_test {
namespace {

using engine::render::Camera;

TEST_F(RenderTest, NightSkyIsDarkerThanDaySky) {
  Load(BuildCellBlock);
  View("window");
  // The middle of the window's upper pane, between two bars, is sky.
  auto* cam = Camera::main;
  // Screen points are computed before the first frame is drawn, so the camera is given the frame's
  // size here. With another size, x and y would name the wrong pixel in At.
  cam->pixelSize = {kW, kH};
  glm::vec3 pane = cam->WorldToScreenPoint({2.07f, 2.4f, -3.1f});
  int x = static_cast<int>(pane.x), y = static_cast<int>(pane.y);
  // In this test 0.5 stands for day and 1 for night. The value must be set before Frame, which
  // both draws and reads back the pixels that At and MeanLuma use.
  engine::RenderSettings::skybox->SetFloat("_time", 0.5f);
  Frame();
  Rgba day = At(x, y);
  // Averages a 6x6 block, from x - 3 up to but not including x + 3, so that one odd pixel cannot
  // decide the comparison.
  double dayArea = MeanLuma(x - 3, y - 3, x + 3, y + 3);
  engine::RenderSettings::skybox->SetFloat("_time", 1.f);
  Frame();
  Rgba night = At(x, y);
  double nightArea = MeanLuma(x - 3, y - 3, x + 3, y + 3);
  EXPECT_GT(day.b, 150) << "a blue day sky";
  EXPECT_GT(day.b, day.r);
  EXPECT_LT(nightArea, dayArea * 0.35) << "day " << dayArea << " night " << nightArea;
  EXPECT_LT(night.luma(), 60);
  // Indoors darkens at night too, but the lamps keep the cell readable.
  View("cell");
  // The time is still 1 from above, so the first of these two frames is the night one.
  Frame();
  double cellNight = MeanLuma(0, 0, kW, kH);
  engine::RenderSettings::skybox->SetFloat("_time", 0.5f);
  Frame();
  double cellDay = MeanLuma(0, 0, kW, kH);
  EXPECT_LT(cellNight, cellDay);
  EXPECT_GT(cellNight, 15.0);
}

TEST_F(RenderTest, HudImagesFillTheirRectangles) {
  struct Case {
    engine::ui::FillMethod fill;
    float amount;
    glm::vec2 shown, hidden;  // fractions of the rectangle
  };
  // No fill ignores the amount, so 0.9 is drawn even at 0.3, and its hidden point lies left of the
  // rectangle. Horizontal fills from the left. Radial runs clockwise from the top: a quarter
  // covers the upper right, and three quarters reach the lower left but not the upper left (y
  // grows downwards).
  const Case cases[] = {
      {engine::ui::FillMethod::None, 0.3f, {0.9f, 0.9f}, {-0.1f, 0.5f}},
      {engine::ui::FillMethod::Horizontal, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
      {engine::ui::FillMethod::Radial360, 0.25f, {0.75f, 0.25f}, {0.25f, 0.75f}},
      {engine::ui::FillMethod::Radial360, 0.75f, {0.25f, 0.75f}, {0.25f, 0.25f}},
  };
  engine::ui::Image* img = nullptr;
  engine::ui::RectWidget* rect = nullptr;
  Load([&](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* button = s.CreateObject("SellButton", canvas);
    rect = button->AddComponent<engine::ui::RectWidget>();
    rect->SetBox({0.25f, 0.5f}, {0, 0}, {240, 160});  // reference pixels: half of it at 640x360
    img = button->AddComponent<engine::ui::Image>();
    img->color = {1, 0, 0, 1};
  });
  for (const Case& c : cases) {
    img->fillMethod = c.fill;
    img->fillAmount = c.amount;
    Frame();
    engine::ui::Rect r = rect->ScreenRect();
    // The centre is 0.25 * 640 = 160 and 0.5 * 360 = 180. The box of 240x160 is drawn as 120x80,
    // so its corner lies 60 and 40 before that.
    EXPECT_EQ(r.min, glm::vec2(160 - 60, 180 - 40)) << "the canvas is the frame's size, scaled from 1280x720";
    // Turns a fraction of the rectangle into a pixel: {0.25, 0.5} of the 120x80 box at (100, 140)
    // reads pixel (130, 180).
    auto at = [&](glm::vec2 f) {
      glm::vec2 p = r.min + f * r.size();
      return At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The scene has no camera, so what lies outside the fill is dark and low red is enough to show
    // that nothing was drawn there.
    Rgba in = at(c.shown), out = at(c.hidden);
    EXPECT_GT(in.r, 200) << "fill " << static_cast<int>(c.fill) << " amount " << c.amount;
    EXPECT_LT(in.g, 40);
    EXPECT_LT(out.r, 60) << "fill " << static_cast<int>(c.fill) << " amount " << c.amount;
  }
  // An inactive element draws nothing.
  img->gameObject()->SetActive(false);
  Frame();
  // This pixel is the button's centre, which any fill of it would have to reach or touch.
  EXPECT_LT(At(160, 180).r, 60);
}

TEST_F(RenderTest, TextDrawsInsideItsRectangleOnly) {
  engine::ui::RectWidget* rect = nullptr;
  engine::ui::Text* text = nullptr;
  Load([&](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* label = s.CreateObject("ClockText", canvas);
    rect = label->AddComponent<engine::ui::RectWidget>();
    rect->SetBox({0.5f, 0.5f}, {0, 0}, {600, 120});  // reference pixels, drawn at half size
    text = label->AddComponent<engine::ui::Text>();
    text->text = "07:00 Day 1";
    text->fontSize = 72;
    text->color = {1, 1, 1, 1};
  });
  Frame();
  // Saves a picture for a person to look at when the variable is set; no check depends on it.
  if (const char* d = std::getenv("UC_SCREENSHOT_DIR")) renderer_->SavePng(std::string(d) + "/text.png");
  engine::ui::Rect r = rect->ScreenRect();
  int inside = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Faint edge pixels of the glyphs, at 128 or below, count neither as inside nor as outside.
      bool lit = At(x, y).luma() > 128;
      bool in = r.Contains({static_cast<float>(x), static_cast<float>(y)});
      (in ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 400) << "glyph pixels in the label";
  EXPECT_EQ(outside, 0);
  EXPECT_LE(renderer_->stats().hudDrawCalls, 1) << "text and plain images share one atlas";
  text->text.clear();
  Frame();
  // With the string emptied the whole label must be black again, so no glyphs remain from the
  // frame before.
  EXPECT_LT(MeanLuma(static_cast<int>(r.min.x), static_cast<int>(r.min.y), static_cast<int>(r.max.x), static_cast<int>(r.max.y)), 1.0);
}

// The ring hugs what is seen of the target: every ring pixel lies within the ring's width of
// a pixel where the target shows, and the target's visible edge is ringed. A panel in front of
// half of it hides that half's outline too (the outline is depth-tested, not seen through).
TEST_F(RenderTest, OutlineRingsWhatIsSeenOfTheTargetOnly) {
  engine::GameObject* panel = nullptr;
  Load([&](engine::Scene& s) {
    BuildCellBlock(s);
    panel = s.CreateObject("Panel");
    auto* mr = panel->AddComponent<engine::render::MeshRenderer>();
    mr->mesh = std::make_shared<engine::render::Mesh>(engine::render::Mesh::Box({0.35f, 3.f, 0.05f}));
    // The renderer component is given the material's address, so it is static to outlive this
    // lambda.
    static engine::Material grey("unlit");
    grey.SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
    mr->material = &grey;
    panel->SetActive(false);
  });
  View("cell");
  engine::GameObject* box = rt_->activeScene()->Find("PlayerCell/Box");
  ASSERT_NE(box, nullptr);
  renderer_->outlineColor = {0, 1, 0, 1};
  const float width = renderer_->outlineWidth;
  auto isOutline = [](Rgba p) { return p.g > 200 && p.r < 60 && p.b < 60; };
  auto* cam = Camera::main;
  cam->pixelSize = {kW, kH};
  // Halfway to the box, over its left half.
  glm::vec3 eye = cam->transform()->position(), centre = box->transform().position() + glm::vec3(0, 0.7f, 0);
  // The midpoint between eye and box lies on the line of sight; stepping 0.12 to the camera's left
  // makes the panel cover one half and leave the other in view.
  panel->transform().SetPosition(glm::mix(eye, centre, 0.5f) - cam->transform()->right() * 0.12f);
  // Multiplying by (0, 1, 0) keeps only the turn about Y, so the panel faces the camera's way but
  // stands upright.
  panel->transform().SetEulerAngles(cam->transform()->eulerAngles() * glm::vec3(0, 1, 0));

  // Each round draws three frames: with the box, without it, and with its outline. The first two
  // give the mask of pixels where the box shows, against which the third is judged. Nothing else
  // may change between them, or the mask would pick it up.
  for (bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "half behind a panel" : "in plain view");
    panel->SetActive(covered);
    renderer_->SetOutlineTarget(nullptr);
    Frame();
    // A copy is needed because the next Frame overwrites pixels_.
    std::vector<uint8_t> with = pixels_;
    box->SetActive(false);
    Frame();
    box->SetActive(true);
    std::vector<bool> seen(static_cast<size_t>(kW) * kH);
    int seenCount = 0;
    // A pixel belongs to the box if taking the box away changes its red, green or blue; alpha is
    // left out. Parts behind the panel look the same in both frames and so stay out of the mask.
    // The inner assignment stores the flag and its value is added to the count.
    for (size_t i = 0; i < seen.size(); ++i)
      seenCount += seen[i] = std::memcmp(&with[i * 4], &pixels_[i * 4], 3) != 0;
    // Guards the checks below, which would mean little with a mask that is almost empty.
    ASSERT_GT(seenCount, 500);
    renderer_->SetOutlineTarget(box);
    Frame();
    if (const char* d = std::getenv("UC_SCREENSHOT_DIR"))
      renderer_->SavePng(std::string(d) + (covered ? "/outline-covered.png" : "/outline.png"));
    // Tells whether pred holds for any pixel within r of (x, y). The square of side 2k + 1 bounds
    // the search and the squared distance trims it to a disc: for r = 3.5, k is 4 and an offset of
    // (3, 2) fails, as 13 is over 12.25. The frame bounds are tested before pred, which indexes
    // the pixel arrays without a check.
    auto near = [&](int x, int y, float r, auto&& pred) {
      int k = static_cast<int>(std::ceil(r));
      for (int dy = -k; dy <= k; ++dy)
        for (int dx = -k; dx <= k; ++dx) {
          int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < kW && v < kH && dx * dx + dy * dy <= r * r && pred(u, v)) return true;
        }
      return false;
    };
    int ring = 0, stray = 0, edge = 0, ringed = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        size_t i = static_cast<size_t>(y) * kW + x;
        if (isOutline(At(x, y))) {
          ++ring;
          // The extra 1.5 pixels allow for rounding to whole pixels along a slanted edge.
          stray += !near(x, y, width + 1.5f, [&](int u, int v) { return seen[static_cast<size_t>(v) * kW + u]; });
        }
        // A seen pixel with an unseen neighbour on one of its four sides. The outermost rows and
        // columns are excluded first, so i - 1, i + 1, i - kW and i + kW stay inside the array and
        // in the right row.
        bool onEdge = seen[i] && x > 0 && y > 0 && x < kW - 1 && y < kH - 1 &&
                      (!seen[i - 1] || !seen[i + 1] || !seen[i - kW] || !seen[i + kW]);
        if (onEdge) {
          ++edge;
          ringed += near(x, y, width + 1.f, [&](int u, int v) { return isOutline(At(u, v)); });
        }
      }
    EXPECT_GT(ring, 200);
    EXPECT_EQ(stray, 0) << "ring pixels away from what shows of the box";
    // Integer arithmetic: of 400 edge pixels at least 380 must have ring close by.
    EXPECT_GE(ringed, edge * 95 / 100) << "of " << edge << " edge pixels";
  }
  // A destroyed target is dropped: no ring, no stale pointer.
  rt_->Destroy(box);
  Frame();
  EXPECT_EQ(renderer_->outlineTarget(), nullptr);
  int left = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) left += isOutline(At(x, y));
  EXPECT_EQ(left, 0);
}

TEST_F(RenderTest, CellBlockViewsKeepTheDrawBudget) {
  Load(BuildCellBlock);
  for (const char* view : {"cell", "corridor", "canteen"}) {
    View(view);
    Frame();
    const auto& st = renderer_->stats();
    // Keeps the upper limits below from passing merely because nothing was drawn.
    EXPECT_GT(st.meshesDrawn, 5) << view;
    EXPECT_LE(st.drawCalls, 150) << view;
    EXPECT_LE(st.triangles, 150000) << view;
  }
  // Something drew: the frame is not the clear colour.
  EXPECT_GT(MeanLuma(0, 0, kW, kH), 20.0);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

TEST_F(RenderTest, ParticlesShowWhereTheyFlyAndGoWhenTheyDie) {
  engine::fx::ParticleEmitter* e = nullptr;
  Load([&](engine::Scene& s) {
    s.CreateObject("Main Camera")->AddComponent<engine::render::Camera>();
    e = s.CreateObject("Dust")->AddComponent<engine::fx::ParticleEmitter>(8);
  });
  engine::fx::BurstSpec still;  // hanging in the air in front of the camera
  // Equal minimum and maximum leave nothing to chance, and with no speed or gravity each particle
  // stays at the point it was burst from, so its pixel can be computed.
  still.count = 1;
  still.speedMin = still.speedMax = 0.f;
  still.gravity = 0.f;
  still.lifeMin = still.lifeMax = 1.f;
  still.sizeMin = still.sizeMax = 0.6f;
  still.colorA = still.colorB = {1, 1, 0, 1};
  e->Burst(still, {-0.8f, 0, 4}, {0, 0, -1});  // a solid chip, yellow
  still.soft = true;
  still.colorA = still.colorB = {1, 1, 1, 1};
  // The spec has been changed since the first burst; the yellow check below also shows that the
  // chip kept the values it was born with.
  e->Burst(still, {0.8f, 0, 4}, {0, 0, -1});  // a soft puff, white at its heart
  Frame();
  auto* cam = Camera::main;
  glm::vec3 chip = cam->WorldToScreenPoint({-0.8f, 0, 4}), puff = cam->WorldToScreenPoint({0.8f, 0, 4});
  // Same height and depth as the puff's centre, 0.24 to the side, so only the distance from the
  // centre can explain a darker pixel.
  glm::vec3 puffRim = cam->WorldToScreenPoint({0.8f + 0.24f, 0, 4});
  Rgba c = At(static_cast<int>(chip.x), static_cast<int>(chip.y));
  EXPECT_GT(c.r, 200);
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.b, 60) << "the chip in its own colour";
  int heart = At(static_cast<int>(puff.x), static_cast<int>(puff.y)).luma();
  int rim = At(static_cast<int>(puffRim.x), static_cast<int>(puffRim.y)).luma();
  EXPECT_GT(heart, 180);
  EXPECT_LT(rim, heart - 60) << "a puff fades towards its rim";
  // 65 frames of 1/60 s come to about 1.08 s, just past the life of 1 s.
  for (int i = 0; i < 65; ++i) Frame();
  EXPECT_EQ(e->alive(), 0);
  EXPECT_LT(At(static_cast<int>(chip.x), static_cast<int>(chip.y)).luma(), 60) << "gone with its life";
}

TEST_F(RenderTest, WorldLinesAndTextsShowInTheirColours) {
  engine::render::LineRenderer* line = nullptr;
  engine::render::WorldText* label = nullptr;
  Load([&](engine::Scene& s) {
    auto* cam = s.CreateObject("Main Camera");
    cam->AddComponent<engine::render::Camera>();
    auto* l = s.CreateObject("GuideLine");
    line = l->AddComponent<engine::render::LineRenderer>();
    line->points = {{-2, -1, 5}, {2, -1, 5}};
    line->width = 0.1f;
    line->color = {1, 0, 0, 1};
    auto* t = s.CreateObject("Price");
    t->transform().SetPosition({0, 1, 5});
    label = t->AddComponent<engine::render::WorldText>();
    label->text = "$25";
    label->size = 0.5f;
    label->color = {0, 1, 0, 1};
  });
  Frame();
  auto* cam = Camera::main;
  // A point on the line between its ends, at neither an end nor the middle, so it is lit only if
  // the stretch between the points is drawn.
  glm::vec3 onLine = cam->WorldToScreenPoint({0.5f, -1, 5});
  Rgba l = At(static_cast<int>(onLine.x), static_cast<int>(onLine.y));
  EXPECT_GT(l.r, 200);
  EXPECT_LT(l.g, 40);
  glm::vec3 c = cam->WorldToScreenPoint({0, 1, 5});
  int green = 0;
  // Counts over a window of about 120x50 pixels around the label's position, since a single pixel
  // could fall between strokes. At has no bounds check, so the window must stay within the frame.
  for (int y = static_cast<int>(c.y) - 25; y < c.y + 25; ++y)
    for (int x = static_cast<int>(c.x) - 60; x < c.x + 60; ++x) green += At(x, y).g > 150 && At(x, y).r < 80;
  EXPECT_GT(green, 50) << "the label's glyphs";
  EXPECT_EQ(renderer_->stats().drawCalls, 1) << "lines and texts share one batch";
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

TEST_F(RenderTest, EditedMeshesAreUploadedAgain) {
  engine::render::MeshRenderer* mr = nullptr;
  // Declared in the test's body because the component is given its address and still draws with it
  // after the lambda has returned.
  engine::Material unlit("unlit");
  Load([&](engine::Scene& s) {
    s.CreateObject("Main Camera")->AddComponent<engine::render::Camera>();
    auto* quad = s.CreateObject("Quad");
    quad->transform().SetPosition({0, 0, 3});
    quad->transform().SetEulerAngles({-90, 0, 0});  // the plane's +Y towards the camera
    auto mesh = std::make_shared<engine::render::Mesh>(engine::render::Mesh::Plane({4, 4}));
    mesh->colors.assign(mesh->vertexCount(), glm::vec4(1, 0, 0, 1));
    mr = quad->AddComponent<engine::render::MeshRenderer>(mesh, &unlit);
  });
  Frame();
  EXPECT_GT(At(kW / 2, kH / 2).r, 200);
  mr->mesh->colors.assign(mr->mesh->vertexCount(), glm::vec4(0, 0, 1, 1));
  // The colours were written straight into the vector, which cannot report the edit, and the mesh
  // pointer is unchanged. Without this call the renderer has no sign that its GPU copy is out of
  // date.
  mr->mesh->MarkDirty();
  Frame();
  EXPECT_LT(At(kW / 2, kH / 2).r, 40);
  EXPECT_GT(At(kW / 2, kH / 2).b, 200);
  // The old mesh goes; its GPU copy with it, and the new one draws.
  mr->mesh = std::make_shared<engine::render::Mesh>(engine::render::Mesh::Plane({4, 4}));
  Frame();
  EXPECT_GT(At(kW / 2, kH / 2).luma(), 200) << "white: no vertex colours";
  mr->material = nullptr;
  Frame();
  Rgba missing = At(kW / 2, kH / 2);
  EXPECT_TRUE(missing.r > 200 && missing.b > 200 && missing.g < 40) << "a missing material shows magenta";
}

}  // namespace
}  // namespace render_test
