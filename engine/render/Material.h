#pragma once
// A material: a shader name plus named float and colour properties ("_time" on the sky,
// "_OcclusionStrength" on a wall). The renderer reads the properties each frame; game code and
// tweens write them. Materials are owned by whoever made them (the scene's asset set) and
// outlive the objects that draw with them.
//
// Shaders: "lit" (per-pixel lights, fog), "unlit" (colour times texture, fog), "sky" (the
// scene's sky; "_time" 0.5 is day, 1 is night). Properties the renderer reads:
//   "_Color" colour, "texture" string (a procedural texture by name: brick, concrete, metal...),
//   "_UVScale" tiles per metre (> 0 maps the texture in world space, so stretched boxes keep
//   their brick size), "_Emission" (0..1, lit without lights: lamps), "_NightEmission" (the
//   emission at night when set, blended from "_Emission" as night falls: a bulb switched on
//   in the evening), "_OcclusionStrength"
//   (cracks drawn over the surface, 0 none .. 1 broken), "_time" on the sky.
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <utility>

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
  void SetString(const std::string& name, std::string v) { strings_[name] = std::move(v); }
  const std::string& GetString(const std::string& name) const {
    static const std::string empty;
    auto it = strings_.find(name);
    return it == strings_.end() ? empty : it->second;
  }
  // Shorthands for the two properties every surface has.
  void SetTexture(std::string name) { SetString("texture", std::move(name)); }
  const std::string& texture() const { return GetString("texture"); }
  glm::vec4 color() const { return GetColor("_Color"); }

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, glm::vec4> colors_;
  std::map<std::string, std::string> strings_;
};

// Scene-wide render settings; the scene builder fills them when it builds a scene.
// The sky's "_time" also sets how much of the night look applies: 0.5 and below is full day,
// 1 full night; ambient and fog colours blend between their day and night values and the
// directional lights dim by `nightSunScale`.
struct RenderSettings {
  static inline Material* skybox = nullptr;
  static inline glm::vec3 ambientLight{0.20f, 0.20f, 0.22f};  // linear
  static inline glm::vec3 nightAmbientLight{0.012f, 0.015f, 0.03f};
  static inline float nightSunScale = 0.1f;
  static inline bool fog = true;
  static inline glm::vec3 fogColor{0.62f, 0.70f, 0.80f};
  static inline glm::vec3 nightFogColor{0.03f, 0.04f, 0.08f};
  static inline float fogStartDistance = 25.f;
  static inline float fogEndDistance = 90.f;

  // 0 by day .. 1 at night, from the sky's "_time" (no sky: day).
  static float NightFactor() {
    float t = skybox ? skybox->GetFloat("_time", 0.5f) : 0.5f;
    float n = (t - 0.5f) * 2.f;
    return n < 0.f ? 0.f : (n > 1.f ? 1.f : n);
  }
};

}  // namespace engine
