// A run-time picture (engine/ui's PutPixels) on a face in the world, as a billboard shows its
// creative: upright and the right way round seen from the face's front, and drawn anew when the
// picture under the same name is replaced. Skipped without a display.
#include "RenderFixture.h"

#include "engine/render/MeshRenderer.h"
#include "engine/ui/PixelImages.h"

namespace render_test {
namespace {

// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
std::vector<std::uint8_t> Quadrants(int n) {
  constexpr std::uint8_t kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<std::uint8_t> px;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const auto* c = kColours[(y >= n / 2 ? 2 : 0) + (x >= n / 2 ? 1 : 0)];
      px.insert(px.end(), {c[0], c[1], c[2], 255});
    }
  return px;
}

TEST_F(RenderTest, APictureOnAWorldFaceShowsUprightAndIsDrawnAnewWhenReplaced) {
  engine::Material screen("unlit");
  screen.SetTexture("test:quadrants");
  ASSERT_TRUE(engine::ui::PutPixels("test:quadrants", 64, 64, Quadrants(64)));
  Load([&](engine::Scene& s) {
    s.CreateObject("Main Camera")->AddComponent<engine::render::Camera>();
    auto* face = s.CreateObject("Face");
    face->transform().SetPosition({0, 0, 3});
    face->AddComponent<engine::render::MeshRenderer>(
        std::make_shared<engine::render::Mesh>(engine::render::Mesh::Picture({2, 2})), &screen);
  });
  Frame();
  auto* cam = engine::render::Camera::main;
  cam->pixelSize = {kW, kH};
  auto at = [&](float x, float y) {
    glm::vec3 p = cam->WorldToScreenPoint({x, y, 3});
    return At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  struct Case {
    const char* name;
    float x, y;
    Rgba expected;
  } cases[] = {{"top left", -0.5f, 0.5f, {255, 0, 0, 255}},
               {"top right", 0.5f, 0.5f, {0, 255, 0, 255}},
               {"bottom left", -0.5f, -0.5f, {0, 0, 255, 255}},
               {"bottom right", 0.5f, -0.5f, {255, 255, 255, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rgba got = at(c.x, c.y);
    EXPECT_NEAR(got.r, c.expected.r, 40);
    EXPECT_NEAR(got.g, c.expected.g, 40);
    EXPECT_NEAR(got.b, c.expected.b, 40);
  }
  ASSERT_TRUE(engine::ui::PutPixels("test:quadrants", 64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)));
  Frame();
  Rgba white = at(-0.5f, 0.5f);
  EXPECT_GT(white.g, 215) << "the replaced picture, not the first upload";
  EXPECT_GT(white.b, 215);
  engine::ui::DropPixels("test:quadrants");
}

}  // namespace
}  // namespace render_test
