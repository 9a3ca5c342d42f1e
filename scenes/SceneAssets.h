#pragma once
// Owns the materials a scene builder made, for as long as the scene lives, and takes the sky
// out of the render settings again when the scene goes.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace scenes {

class SceneAssets : public engine::Component {
 public:
  engine::Material* Add(std::unique_ptr<engine::Material> m) {
    materials_.push_back(std::move(m));
    return materials_.back().get();
  }
  ~SceneAssets() override {
    for (auto& m : materials_)
      if (engine::RenderSettings::skybox == m.get()) engine::RenderSettings::skybox = nullptr;
  }

 private:
  std::vector<std::unique_ptr<engine::Material>> materials_;
};

}  // namespace scenes
