#pragma once
// Triangle meshes on the CPU side: positions, normals, uvs, optional per-vertex colours and
// material weights, 32-bit indices (triangle lists, counter-clockwise seen from outside).
// A mesh is shared (std::shared_ptr) by the MeshRenderers that draw it; the renderer uploads
// it lazily, only when a GL context exists, and again after MarkDirty(). Meshes may be built
// and edited headless; nothing here touches GL.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine::render {

struct Bounds {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
};

class Mesh {
 public:
  Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  ~Mesh();

  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;   // empty, or one per vertex (multiplied into the material colour)
  std::vector<glm::vec4> weights;  // empty, or one per vertex (terrain texture blend)
  std::vector<uint32_t> indices;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  // Call after changing the arrays so the next frame uploads them again.
  void MarkDirty();
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  Bounds bounds() const;
  // Fills missing normals (smooth, from the triangles) and uvs (zero); drops colours or weights
  // whose count does not match the vertices. Returns false if the mesh was malformed (an index
  // out of range is clamped to 0 and logged).
  bool Validate();

  // Adds `other` transformed by `m` (normals by its inverse transpose).
  void Append(const Mesh& other, const glm::mat4& m = glm::mat4(1.f));

  static Mesh Box(glm::vec3 size = glm::vec3(1.f));
  static Mesh Plane(glm::vec2 size = glm::vec2(1.f));  // in XZ, facing +Y
  // A face for a picture: in XY, seen from -Z (looking along +Z, as a WorldText is read), its
  // uv (0, 0) at the top left, so a picture whose rows run top to bottom shows upright.
  static Mesh Picture(glm::vec2 size = glm::vec2(1.f));
  static Mesh Cylinder(float radius = 0.5f, float height = 1.f, int segments = 16);  // along Y
  static Mesh Capsule(float radius = 0.5f, float height = 2.f, int segments = 16, int rings = 8);
  static Mesh Sphere(float radius = 0.5f, int segments = 16, int rings = 12);

  // A renderer listens for destroyed meshes so it can free their GPU buffers; with no listener
  // (headless) nothing is recorded. `sink` must stay valid until StopListening.
  static void ListenForDestroyed(std::vector<uint64_t>* sink);
  static void StopListening(std::vector<uint64_t>* sink);

 private:
  uint64_t id_;
  uint64_t version_ = 1;
};

}  // namespace engine::render
