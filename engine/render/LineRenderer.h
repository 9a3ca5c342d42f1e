#pragma once
// A polyline in world space (a guide line, a rope), drawn as a flat band `width` metres wide
// that turns to face the camera. All lines of a frame go out in one draw call; fewer than two
// points draw nothing.
#include "engine/core/Registry.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine::render {

class LineRenderer : public Registered<LineRenderer> {
 public:
  std::vector<glm::vec3> points;
  float width = 0.05f;
  glm::vec4 color{1.f};
  // false: points are in the object's local space.
  bool useWorldSpace = true;
};

}  // namespace engine::render
