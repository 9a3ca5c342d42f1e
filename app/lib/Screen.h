#pragma once
// The window of a windowed run: opened on demand (after --skip), it owns the window and the
// renderer, hands the window's events to the input system, keeps the outline on what the
// interaction ray targets, paces frames at 60 per second, and writes screenshots.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace app {

struct ScreenOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
};

class Screen {
 public:
  Screen(engine::Runtime& rt, engine::input::Input& input) : rt_(rt), input_(input) {}
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Opens the window and the renderer; false with one line in *error when that fails.
  bool Open(const ScreenOptions& options, std::string* error);
  bool isOpen() const { return renderer_ != nullptr; }

  // Seconds since the previous frame, waiting first so frames come at most 60 a second;
  // a stall counts as a tenth of a second at most.
  float PaceFrame();
  // After a frame: the outline follows the interaction ray's target.
  void AfterFrame();
  bool SaveScreenshot(const std::filesystem::path& path);
  // What the last frame cost to draw; null without a window.
  const engine::render::RenderStats* stats() const { return renderer_ ? &renderer_->stats() : nullptr; }

 private:
  engine::Runtime& rt_;
  engine::input::Input& input_;
  std::unique_ptr<engine::render::Window> window_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  std::chrono::steady_clock::time_point last_{};
  engine::Scene* rayScene_ = nullptr;   // the scene the interaction ray was looked up in
  engine::ObjectHandle rayObject_;
};

}  // namespace app
