#pragma once
// A light on its object: directional (shines along the object's forward, +Z) or point (at the
// object's position, fading to nothing at `range`). The renderer uses every enabled
// directional light and the point lights nearest the camera, up to Light::kMaxPointLights.
// `dayScale` is the share of a point light's intensity left on by day (RenderSettings'
// NightFactor 0); it comes to full intensity at night: a lamp the daylight makes all but idle.
#include "engine/core/Registry.h"

#include <glm/glm.hpp>

namespace engine::render {

enum class LightType { Directional, Point };

class Light : public Registered<Light> {
 public:
  static constexpr int kMaxPointLights = 8;
  static constexpr int kMaxDirectionalLights = 2;
  LightType type = LightType::Point;
  glm::vec3 color{1.f};
  float intensity = 1.f;
  float range = 8.f;
  float dayScale = 1.f;
};

}  // namespace engine::render
