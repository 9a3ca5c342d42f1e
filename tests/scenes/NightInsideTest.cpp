// The night as the player sees it from his bunk: the real gameplay scene, its clock run from
// 07:00 through the evening, read back from an offscreen frame at 10:00 and at 23:00. The cell
// must be clearly darker at night while its ceiling lamp is lit. Skipped without a display.
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/player/CameraLook.h"
#include "harness/Display.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SceneHarness;

constexpr int kW = 640, kH = 360;

// Steps the clock (one real second a game minute) up to `minutes` past midnight.
void RunClockTo(SceneHarness& h, float minutes) {
  h.StepUntil([&] { return h.flow().uiElapsedTime >= minutes; }, 2000);
  h.StepSeconds(0.2);
}

struct Shot {
  double scene = 0;  // mean luma of the view
  double lamp = 0;   // mean luma around the ceiling lamp's bulb, looked up at
};

Shot Take(SceneHarness& h, engine::render::Renderer& r) {
  auto* look = h.scene().FindObjectOfType<game::CameraLook>();
  // The world alone: the HUD is switched off for the frame (it looks the same by day and night).
  auto frame = [&](float pitch) {
    look->targetVerticalRot = look->currentVerticalRot = pitch;
    look->targetHorizontalRot = look->currentHorizontalRot = 0;
    auto canvases = h.scene().FindObjectsOfType<engine::ui::Canvas>();
    for (auto* c : canvases) c->SetEnabled(false);
    h.rt().AddSystem(&r);
    h.Step(2);
    h.rt().RemoveSystem(&r);
    for (auto* c : canvases) c->SetEnabled(true);
    return r.ReadPixels();
  };
  auto mean = [](const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
        sum += (p[0] * 3 + p[1] * 6 + p[2]) / 10.0;
      }
    return sum / ((x1 - x0) * (y1 - y0));
  };
  Shot s;
  auto view = frame(0.f);  // the back wall, the box, the toilet
  EXPECT_EQ(view.size(), static_cast<size_t>(kW) * kH * 4);
  if (view.empty()) return s;
  s.scene = mean(view, 0, 0, kW, kH);
  // Up at the lamp over the middle of the cell.
  auto* cam = engine::render::Camera::main;
  glm::vec3 eye = cam->gameObject()->transform().position();
  // A point on the bulb's underside off its middle, clear of the crosshair.
  glm::vec3 bulb = h.scene().Find("PlayerCell/Lamp")->transform().position() + glm::vec3(0.18f, -0.03f, 0);
  glm::vec3 d = bulb - eye;
  auto up = frame(glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)))));
  glm::vec3 sp = cam->WorldToScreenPoint(bulb);
  int x = static_cast<int>(sp.x), y = static_cast<int>(sp.y);
  if (x >= 4 && y >= 4 && x < kW - 4 && y < kH - 4) s.lamp = mean(up, x - 3, y - 3, x + 3, y + 3);
  return s;
}

TEST(NightInside, TheCellAtElevenAtNightIsFarDarkerThanAtTenWithItsLampLit) {
  UC_REQUIRE_DISPLAY();
  engine::render::Renderer renderer(kW, kH);
  ASSERT_TRUE(renderer.ok()) << renderer.error();
  // Past the lessons that switch props off; the pen under the bed, nothing to bust.
  SceneHarness h([](engine::PrefStore& p) { p.SetInt("IndexMission", 16); });
  h.Step(5);
  auto* lampLight = h.scene().Find("PlayerCell/Lamp")->GetComponent<engine::render::Light>();
  ASSERT_NE(lampLight, nullptr);

  RunClockTo(h, 10 * 60);
  Shot day = Take(h, renderer);
  RunClockTo(h, 23 * 60);
  ASSERT_FALSE(h.flow().isDay);
  Shot night = Take(h, renderer);

  EXPECT_LE(night.scene, 0.6 * day.scene) << "10:00 " << day.scene << ", 23:00 " << night.scene;
  EXPECT_GT(night.scene, 0.15 * day.scene) << "dark, not black: the lamp still shows the cell";
  EXPECT_TRUE(lampLight->isActiveAndEnabled());
  EXPECT_GT(night.lamp, 200) << "the bulb glows at night";
  EXPECT_GT(night.lamp, night.scene * 2.5);
  h.Stop();  // before the renderer goes
}

}  // namespace
