#pragma once
// The renderer: an engine::FrameSystem that draws the running scenes in FramePhase::Render —
// the lit, textured meshes (MeshRenderer) seen by Camera::main with the scene's lights, fog and
// sky (RenderSettings), world lines, particles (engine/fx) and texts, the outline of one
// targeted object, then the UI tree (every active Canvas, in sortOrder, elements in hierarchy
// order).
//
// Two modes. With a Window it draws into it and presents each frame. Offscreen (a size) it makes
// its own hidden context and draws into a framebuffer only: tests, benchmarks, screenshots.
// Either way the last frame can be read back (ReadPixels, SaveScreenshot). Construct it only
// where DisplayAvailable() holds; if GL refuses, ok() is false and it draws nothing (the game
// then runs as if headless). The renderer does not own the window, the scenes, the meshes or
// the materials; it owns GPU copies of them, made lazily and freed when their source goes.
// Main thread only; its context is current while it draws.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class Window;
class Camera;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int hudDrawCalls = 0;
};

class Renderer : public FrameSystem {
 public:
  explicit Renderer(Window* window);
  Renderer(int width, int height);  // offscreen
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool ok() const;
  const std::string& error() const;
  int width() const;
  int height() const;
  // Offscreen only; a window's frame follows the window.
  void SetSize(int width, int height);

  void OnPhase(FramePhase phase, Runtime& rt) override;
  void OnObjectDestroyed(GameObject& obj) override;
  // Draws the runtime's scenes now (what the Render phase does).
  void Render(Runtime& rt);

  // Counts of the last frame.
  const RenderStats& stats() const;

  // The last frame, RGBA, rows top to bottom (width*height*4 bytes); empty if none was drawn.
  std::vector<uint8_t> ReadPixels() const;
  bool SavePng(const std::filesystem::path& path) const;
  bool SaveScreenshot(const std::filesystem::path& path) const { return SavePng(path); }

  // At most one object is outlined (with its children); null clears it. A destroyed target is
  // dropped, never drawn.
  void SetOutlineTarget(GameObject* obj);
  GameObject* outlineTarget() const;
  glm::vec4 outlineColor{1.f, 0.85f, 0.15f, 1.f};
  float outlineWidth = 3.f;  // pixels

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
