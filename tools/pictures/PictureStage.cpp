/*
 * Creates the output folder, the renderer and a runtime that draws through it, then builds one
 * scene, aims the camera, steps frames and saves a picture. The constructor returns at the first
 * step that fails, so ok() must be checked first: rt() and renderer() dereference pointers that
 * are still null after a failure. The order after that is Load, View, Frames, Shoot, because a
 * camera move shows only in a frame run after it.
 */
#include "tools/pictures/PictureStage.h"

#include "engine/core/Log.h"
#include "scenes/CellBlock.h"
#include "scenes/SceneData.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

namespace pictures {

PictureStage::PictureStage(int argc, char** argv, int w, int h) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return;
  }
  dir_ = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create '%s': %s\n", argv[0], dir_.c_str(), ec.message().c_str());
    return;
  }
  if (!engine::render::DisplayAvailable()) {
    std::fprintf(stderr, "%s: no display (run it under xvfb-run -a)\n", argv[0]);
    return;
  }
  renderer_ = std::make_unique<engine::render::Renderer>(w, h);
  if (!renderer_->ok()) {
    std::fprintf(stderr, "%s: no renderer: %s\n", argv[0], renderer_->error().c_str());
    return;
  }
  rt_ = std::make_unique<engine::Runtime>();
  rt_->AddSystem(renderer_.get());
  ok_ = true;
}

// The runtime holds the renderer by raw pointer, so it drops it and shuts down before the renderer
// is destroyed. rt_ is null if the constructor stopped early. Clearing the two globals keeps a
// later stage in the same process from meeting pointers left by this one.
PictureStage::~PictureStage() {
  if (rt_) {
    rt_->RemoveSystem(renderer_.get());
    rt_->Shutdown();
  }
  rt_.reset();
  renderer_.reset();
  engine::RenderSettings::skybox = nullptr;
  engine::render::Camera::main = nullptr;
}

void PictureStage::Load(std::function<void(engine::Scene&)> build) {
  rt_->RegisterScene("Pictures", std::move(build));
  if (!rt_->LoadScene("Pictures")) engine::log::Error("pictures: the scene did not load");
}

void PictureStage::BuildCellBlock(engine::Scene& s) { scenes::BuildCellBlock(s, scenes::LoadData("cellblock.json")); }

void PictureStage::View(const char* name) {
  auto view = scenes::LoadData("cellblock.json")["views"][name];
  auto* cam = engine::render::Camera::main;
  if (!cam || !view.is_object()) {
    engine::log::Error("pictures: no camera or no view '{}'", name);
    return;
  }
  auto p = view["position"].get<std::vector<float>>();
  auto e = view["euler"].get<std::vector<float>>();
  cam->transform()->SetPosition({p[0], p[1], p[2]});
  cam->transform()->SetEulerAngles({e[0], e[1], e[2]});
}

void PictureStage::Frames(int n) {
  // A fixed step, whatever time the drawing takes: 30 frames move the scene on by half a second.
  for (int i = 0; i < n; ++i) rt_->Frame(1.f / 60.f);
}

bool PictureStage::Shoot(const std::string& file) {
  const auto path = dir_ / file;
  const bool saved = renderer_->SavePng(path);
  const auto& st = renderer_->stats();
  if (saved)
    std::printf("%s: %d draw calls, %d triangles, %d culled\n", path.c_str(), st.drawCalls, st.triangles, st.meshesCulled);
  else
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return saved;
}

}  // namespace pictures
