// The real window under a display: made with its options, drawn into and presented by a
// renderer, resized, and its last frame saved. Without a display it skips, or fails in CI.
#include "engine/core/Runtime.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "harness/Display.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Window, RendererPresentsFollowsResizesAndSavesTheLastFrame) {
  UC_REQUIRE_DISPLAY();
  std::string error;
  auto window = engine::render::Window::Create({800, 450, false, "Undercell test"}, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_NE(window->sdlWindow(), nullptr);
  EXPECT_EQ(window->width(), 800);
  EXPECT_EQ(window->height(), 450);
  engine::render::Renderer renderer(window.get());
  ASSERT_TRUE(renderer.ok()) << renderer.error();
  engine::Runtime rt;
  rt.AddSystem(&renderer);
  rt.RegisterScene("w", [](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* panel = s.CreateObject("Panel", canvas);
    panel->AddComponent<engine::ui::RectWidget>();  // the whole screen
    panel->AddComponent<engine::ui::Image>()->color = {0, 0, 1, 1};
  });
  ASSERT_TRUE(rt.LoadScene("w"));
  rt.Frame(1.f / 60.f);
  auto px = renderer.ReadPixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(renderer.width()) * renderer.height() * 4);
  EXPECT_GT(px[2], 200);
  auto* canvas = rt.activeScene()->FindObjectOfType<engine::ui::Canvas>();
  EXPECT_EQ(canvas->screenSize, glm::vec2(renderer.width(), renderer.height()));

  window->Resize(640, 360);
  window->Resize(0, -5);  // refused, logged
  EXPECT_EQ(window->width(), 640);
  rt.Frame(1.f / 60.f);
  EXPECT_EQ(renderer.width(), 640);
  EXPECT_EQ(canvas->screenSize, glm::vec2(640, 360));
  auto path = std::filesystem::temp_directory_path() / "uc_window_test.png";
  EXPECT_TRUE(renderer.SaveScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 640u * 360u * 4u);
  std::filesystem::remove(path);
  rt.RemoveSystem(&renderer);
  rt.Shutdown();
}

}  // namespace
