#pragma once
// Owns the materials a scene builder made, for as long as the scene lives, and takes the sky
// out of the render settings again when the scene goes.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scenes {

class SceneAssets : public engine::Component {
 public:
  engine::Material* Add(std::unique_ptr<engine::Material> m, std::string name = {}) {
    materials_.push_back(std::move(m));
    if (!name.empty()) named_[std::move(name)] = materials_.back().get();
    return materials_.back().get();
  }
  engine::Material* Find(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
  }
  ~SceneAssets() override {
    for (auto& m : materials_)
      if (engine::RenderSettings::skybox == m.get()) engine::RenderSettings::skybox = nullptr;
  }

 private:
  std::vector<std::unique_ptr<engine::Material>> materials_;
  std::map<std::string, engine::Material*> named_;
};

}  // namespace scenes
