#pragma once
// Text placed in the world (a price over the table, a name over a prisoner), centred on its
// object's position. With `faceCamera` it turns to the camera every frame; otherwise it lies in
// the object's local XY plane, read from its -Z side looking along +Z. `size` is the height of
// a line in metres. All world texts of a frame share one draw call.
#include "engine/core/Registry.h"

#include <glm/glm.hpp>

#include <string>

namespace engine::render {

class WorldText : public Registered<WorldText> {
 public:
  std::string text;
  float size = 0.25f;
  glm::vec4 color{1.f};
  bool faceCamera = true;
};

}  // namespace engine::render
