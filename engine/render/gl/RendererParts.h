#pragma once
// Internal to the renderer: the frustum test and the builder that turns the UI tree into HUD
// triangles (images with fills, texts), in hierarchy order. An element's z rotation (its
// transform's) turns it and its children about the centre of its rectangle; hit tests still
// use the unturned rectangles.
#include "engine/core/GameObject.h"
#include "engine/render/gl/Batch.h"
#include "engine/render/FontMetrics.h"
#include "engine/render/gl/FontAtlas.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine::render::gl {

inline constexpr const char* kFontPath = kHudFontPath;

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
  void AddTree(GameObject& root) { AddTree(root, glm::mat3(1.f)); }
  // With `turn` mapping the unturned screen positions of `root`'s parent to where they draw.
  void AddTree(GameObject& root, const glm::mat3& turn);
};

}  // namespace engine::render::gl
