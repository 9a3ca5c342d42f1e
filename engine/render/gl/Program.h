#pragma once
// Internal to the renderer: GL shader programs with cached uniform locations, and the shader
// sources. Only used while the renderer's context is current.
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <string>
#include <unordered_map>

namespace engine::render::gl {

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();
  // False (and `error` says why) if a stage does not compile or the program does not link.
  bool Build(const char* vertex, const char* fragment, std::string* error);
  GLuint id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  GLint Loc(const char* name);
  void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
  void Set(const char* n, int v) { glUniform1i(Loc(n), v); }
  void Set(const char* n, glm::vec2 v) { glUniform2f(Loc(n), v.x, v.y); }
  void Set(const char* n, glm::vec3 v) { glUniform3f(Loc(n), v.x, v.y, v.z); }
  void Set(const char* n, glm::vec4 v) { glUniform4f(Loc(n), v.x, v.y, v.z, v.w); }
  void Set(const char* n, const glm::mat4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, &m[0][0]); }
  void Set(const char* n, const glm::mat3& m) { glUniformMatrix3fv(Loc(n), 1, GL_FALSE, &m[0][0]); }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locs_;
};

namespace src {
extern const char* kSurfaceVs;
extern const char* kSurfaceFs;
extern const char* kSkyVs;
extern const char* kSkyFs;
extern const char* kMaskFs;
extern const char* kOutlineFs;
extern const char* kBatchVs;
extern const char* kBatchFs;
}  // namespace src

}  // namespace engine::render::gl
