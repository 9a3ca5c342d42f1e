#pragma once
// What the picture programs share: an offscreen renderer and a runtime with one scene built by
// the program, the cell block from its data and its named camera views, and the command line
// (an output folder, created if missing). A display is needed (run under xvfb-run without one).
#include "engine/core/Runtime.h"
#include "engine/render/Render.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pictures {

class PictureStage {
 public:
  // Reads `PROGRAM OUT_DIR` and opens the renderer at w x h; ok() says whether both worked
  // (the reason went to standard error).
  PictureStage(int argc, char** argv, int w = 1280, int h = 720);
  ~PictureStage();

  bool ok() const { return ok_; }
  const std::filesystem::path& dir() const { return dir_; }
  engine::Runtime& rt() { return *rt_; }
  engine::render::Renderer& renderer() { return *renderer_; }

  void Load(std::function<void(engine::Scene&)> build);
  static void BuildCellBlock(engine::Scene& s);
  // Puts the main camera at a named view of the cell-block data.
  void View(const char* name);
  void Frames(int n = 1);
  // Writes the last frame to dir()/file; prints the frame's draw calls and triangles.
  bool Shoot(const std::string& file);

 private:
  bool ok_ = false;
  std::filesystem::path dir_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  std::unique_ptr<engine::Runtime> rt_;
};

}  // namespace pictures
