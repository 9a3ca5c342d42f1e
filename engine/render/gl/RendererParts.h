#pragma once
// Internal to the renderer: the frustum test and the builder that turns the UI tree into HUD
// triangles (images with fills, texts), in hierarchy order.
#include "engine/core/GameObject.h"
#include "engine/render/gl/Batch.h"
#include "engine/render/gl/FontAtlas.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine::render::gl {

inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Frustum {
 public:
  explicit Frustum(const glm::mat4& vp);
  bool SphereVisible(glm::vec3 c, float r) const;

 private:
  glm::vec4 planes_[6];
};

// The coloured runs of a HUD or world text. A text with a malformed colour tag draws the tag
// as typed and is logged, once per distinct text rather than every frame.
std::vector<ui::TextRun> TextRuns(const std::string& text, glm::vec4 colour);

struct HudBuilder {
  Batch& batch;
  const FontAtlas& font;
  GLuint whiteTex;
  std::function<GLuint(const std::string&)> texture;
  // Adds the object and its active descendants, parents under children.
  void AddTree(GameObject& root);
};

}  // namespace engine::render::gl
