#pragma once
// A material: a shader name plus named float and colour properties ("_time" on the sky,
// "_OcclusionStrength" on a wall). The renderer reads the properties each frame; game code and
// tweens write them. Materials are owned by whoever made them (the scene's asset set) and
// outlive the objects that draw with them.
#include <glm/glm.hpp>

#include <map>
#include <string>

namespace engine {

class Material {
 public:
  explicit Material(std::string shader = "lit") : shader_(std::move(shader)) {}
  const std::string& shader() const { return shader_; }

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name, float fallback = 0.f) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
  }
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  void SetColor(const std::string& name, glm::vec4 v) { colors_[name] = v; }
  glm::vec4 GetColor(const std::string& name, glm::vec4 fallback = glm::vec4(1.f)) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
  }

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, glm::vec4> colors_;
};

// Scene-wide render settings; the scene builder fills them when it builds a scene.
struct RenderSettings {
  static inline Material* skybox = nullptr;
};

}  // namespace engine
