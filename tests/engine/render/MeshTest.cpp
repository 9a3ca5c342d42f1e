// Primitive builders: counts, unit normals that point out of the solid, and triangles wound
// counter-clockwise seen from outside (the renderer culls by that winding).
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::render::Mesh;

struct MeshCase {
  const char* name;
  std::function<Mesh()> build;
  size_t vertices;
  size_t triangles;
};

class MeshBuilders : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshBuilders, CountsNormalsAndWinding) {
  const MeshCase& c = GetParam();
  Mesh m = c.build();
  EXPECT_EQ(m.vertexCount(), c.vertices);
  EXPECT_EQ(m.triangleCount(), c.triangles);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  glm::vec3 centre = m.bounds().center();
  for (size_t i = 0; i < m.positions.size(); ++i) {
    EXPECT_NEAR(glm::length(m.normals[i]), 1.f, 1e-4f) << "vertex " << i;
    // Every vertex sits on the outside of a convex solid centred on its bounds.
    if (std::string(c.name) != "plane") {
      EXPECT_GE(glm::dot(m.normals[i], m.positions[i] - centre), -1e-4f) << "vertex " << i;
    }
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], cc = m.positions[m.indices[t + 2]];
    glm::vec3 face = glm::cross(b - a, cc - a);
    glm::vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    if (glm::length(face) < 1e-9f) continue;  // pole slivers
    EXPECT_GT(glm::dot(face, n), 0.f) << c.name << " triangle " << t / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshBuilders,
    ::testing::Values(MeshCase{"box", [] { return Mesh::Box({2, 1, 3}); }, 24, 12},
                      MeshCase{"plane", [] { return Mesh::Plane({4, 2}); }, 4, 2},
                      // side: (seg+1)*2 vertices, 2 caps of centre + seg
                      MeshCase{"cylinder", [] { return Mesh::Cylinder(0.5f, 2.f, 8); }, 18 + 2 * 9, 16 + 16},
                      MeshCase{"sphere", [] { return Mesh::Sphere(1.f, 8, 6); }, 9 * 7, 8 * 6 * 2 - 16},
                      MeshCase{"capsule", [] { return Mesh::Capsule(0.5f, 2.f, 8, 6); }, 9 * 7 + 18, 8 * 6 * 2 - 16 + 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, BoxSpansItsSizeAndCapsuleItsHeight) {
  auto b = Mesh::Box({2, 1, 3}).bounds();
  EXPECT_EQ(b.min, glm::vec3(-1, -0.5f, -1.5f));
  EXPECT_EQ(b.max, glm::vec3(1, 0.5f, 1.5f));
  auto c = Mesh::Capsule(0.5f, 2.f).bounds();
  EXPECT_NEAR(c.max.y - c.min.y, 2.f, 1e-4f);
  EXPECT_NEAR(c.max.x - c.min.x, 1.f, 1e-3f);
}

TEST(Mesh, AppendTransformsAndKeepsOutsideOutUnderAMirror) {
  Mesh m;
  glm::mat4 mirror(1.f);
  mirror[0][0] = -1.f;  // a mirrored placement must not turn the box inside out
  m.Append(Mesh::Box(), mirror);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[m.indices[t]]), 0.f);
  }
  uint64_t v = m.version();
  m.Append(Mesh::Plane(), glm::mat4(1.f));
  EXPECT_GT(m.version(), v) << "an edit must be uploaded again";
  EXPECT_EQ(m.vertexCount(), 28u);
}

TEST(Mesh, AppendKeepsColoursInAnEmptyMeshAndAlignsThemAfterwards) {
  Mesh red = Mesh::Box();
  red.colors.assign(red.positions.size(), glm::vec4(1, 0, 0, 1));
  Mesh m;
  m.Append(red, glm::mat4(1.f));
  ASSERT_EQ(m.colors.size(), m.positions.size());
  EXPECT_EQ(m.colors.front(), glm::vec4(1, 0, 0, 1));
  m.Append(Mesh::Plane(), glm::mat4(1.f));  // uncoloured: white, still one colour per vertex
  ASSERT_EQ(m.colors.size(), m.positions.size());
  EXPECT_EQ(m.colors.back(), glm::vec4(1.f));
}

TEST(Mesh, ValidateRepairsMalformedArrays) {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  m.indices = {0, 2, 1, 7};  // one index out of range, a dangling one
  m.colors = {{1, 1, 1, 1}};  // wrong count
  EXPECT_FALSE(m.Validate());
  EXPECT_EQ(m.indices.size(), 3u);
  EXPECT_TRUE(m.colors.empty());
  ASSERT_EQ(m.normals.size(), 3u);
  EXPECT_NEAR(std::abs(m.normals[0].y), 1.f, 1e-5f);
  EXPECT_EQ(m.uvs.size(), 3u);
}

}  // namespace
