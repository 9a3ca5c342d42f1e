#pragma once
// Internal to the renderer: coloured, textured triangles gathered for one draw call per run of
// the same texture (the HUD, world lines and world texts). Vertices are rebuilt every frame.
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <vector>

namespace engine::render::gl {

struct BatchVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

class Batch {
 public:
  struct Run {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  void Clear() {
    vertices_.clear();
    runs_.clear();
  }
  void Triangle(GLuint tex, const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    if (runs_.empty() || runs_.back().texture != tex)
      runs_.push_back({tex, static_cast<GLint>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    runs_.back().count += 3;
  }
  // Corners in order around the quad.
  void Quad(GLuint tex, const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    Triangle(tex, a, b, c);
    Triangle(tex, a, c, d);
  }
  bool empty() const { return vertices_.empty(); }
  const std::vector<BatchVertex>& vertices() const { return vertices_; }
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::vector<BatchVertex> vertices_;
  std::vector<Run> runs_;
};

}  // namespace engine::render::gl
