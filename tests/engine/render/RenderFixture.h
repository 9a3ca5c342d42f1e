#pragma once
// Shared set-up of the renderer tests that need GL: an offscreen renderer and a runtime with one
// scene built by the test. Without a display it skips, or fails in CI (harness/Display.h).
#include "engine/core/Runtime.h"
#include "engine/render/Render.h"
#include "harness/Display.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace render_test {

struct Rgba {
  int r, g, b, a;
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kW = 640, kH = 360;

  void SetUp() override {
    UC_REQUIRE_DISPLAY();
    renderer_ = std::make_unique<engine::render::Renderer>(kW, kH);
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    rt_ = std::make_unique<engine::Runtime>();
    rt_->AddSystem(renderer_.get());
  }
  void TearDown() override {
    if (rt_) {
      rt_->RemoveSystem(renderer_.get());
      rt_->Shutdown();
    }
    rt_.reset();
    renderer_.reset();
    engine::RenderSettings::skybox = nullptr;
    engine::render::Camera::main = nullptr;
  }

  void Load(std::function<void(engine::Scene&)> build) {
    rt_->RegisterScene("RenderTest", std::move(build));
    ASSERT_TRUE(rt_->LoadScene("RenderTest"));
  }
  // The cell block from its data (RenderFixture.cpp keeps the JSON out of every renderer test).
  static void BuildCellBlock(engine::Scene& s);

  // Puts the main camera at a named view of the cell-block data.
  void View(const char* name);

  void Frame() {
    rt_->Frame(1.f / 60.f);
    pixels_ = renderer_->ReadPixels();
    ASSERT_EQ(pixels_.size(), static_cast<size_t>(kW) * kH * 4);
  }
  Rgba At(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kW + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Mean luma over a pixel rectangle.
  double MeanLuma(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) sum += At(x, y).luma();
    return n ? sum / n : 0;
  }

  std::unique_ptr<engine::render::Renderer> renderer_;
  std::unique_ptr<engine::Runtime> rt_;
  std::vector<uint8_t> pixels_;
};

}  // namespace render_test
