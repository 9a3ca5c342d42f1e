// Collecting a scene's static colliders for the bake: what is taken, where it lands, which
// way it faces, and what is left out.
#include "../physics/PhysicsFixture.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSceneGeometry.h"
#include "engine/render/Mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

namespace ph = engine::physics;
using engine::nav::CollectNavGeometry;
using engine::nav::NavGeometry;
using engine::nav::NavGeometryFilter;

class NavSceneGeometry : public physics_test::PhysicsFixture {
 protected:
  // The triangles whose three corners satisfy `on`, with their (unnormalised) normals.
  static std::vector<glm::vec3> Normals(const NavGeometry& g, auto on) {
    std::vector<glm::vec3> out;
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
      glm::vec3 a = g.vertices[g.indices[t]], b = g.vertices[g.indices[t + 1]], c = g.vertices[g.indices[t + 2]];
      if (on(a) && on(b) && on(c)) out.push_back(glm::cross(b - a, c - a));
    }
    return out;
  }
  static bool Has(const NavGeometry& g, glm::vec3 p) {
    for (auto& v : g.vertices)
      if (glm::distance(v, p) < 1e-4f) return true;
    return false;
  }
};

TEST_F(NavSceneGeometry, TakesStaticCollidersWhereAndHowPhysicsPlacesThem) {
  Floor();  // a 40 x 40 box, top at y = 0
  // A mesh platform: the engine's own box mesh (as the cell block's pieces are made), turned a
  // quarter about Y, scaled, offset by its center.
  engine::render::Mesh box = engine::render::Mesh::Box({4, 0.5f, 3});
  auto* plat = scene().CreateObject("platform");
  plat->transform().SetLocalPosition({5, 1, 5});
  plat->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
  plat->transform().SetLocalScale({2, 1, -1});  // a mirroring scale: physics takes it as absolute
  auto* mc = plat->AddComponent<ph::MeshCollider>();
  ASSERT_TRUE(mc->SetMesh(box.positions, box.indices));
  mc->SetCenter({0, 0.25f, 0});
  world.SyncTransforms();

  NavGeometry g = CollectNavGeometry(scene());
  EXPECT_EQ(g.colliders, 2);
  EXPECT_EQ(g.triangleCount(), 12u + box.triangleCount());
  EXPECT_TRUE(Has(g, {-20, 0, -20}) && Has(g, {20, -1, 20})) << "the floor box's corners";
  // Platform corner (+2, +0.25, +1.5) local: center up 0.25, scale (2, 1, 1), a quarter turn
  // (x -> -z, z -> x), then the position.
  EXPECT_TRUE(Has(g, glm::vec3(5, 1, 5) + glm::vec3(1.5f, 0.5f, -4)));
  for (auto& v : g.vertices) {
    ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
  }

  // Tops face up and bottoms down, the way the bake tells walkable faces.
  auto floorTop = Normals(g, [](glm::vec3 p) { return std::abs(p.y) < 1e-4f; });
  auto floorBottom = Normals(g, [](glm::vec3 p) { return std::abs(p.y + 1) < 1e-4f; });
  auto platTop = Normals(g, [](glm::vec3 p) { return std::abs(p.y - 1.5f) < 1e-4f; });
  ASSERT_EQ(floorTop.size(), 2u);
  ASSERT_EQ(floorBottom.size(), 2u);
  ASSERT_EQ(platTop.size(), 2u);
  for (auto& n : floorTop) EXPECT_GT(n.y, 0);
  for (auto& n : floorBottom) EXPECT_LT(n.y, 0);
  for (auto& n : platTop) EXPECT_GT(n.y, 0);

  engine::nav::NavMesh mesh;
  ASSERT_TRUE(mesh.Bake(g.vertices, g.indices));
  auto onPlatform = mesh.FindNearestPoint({5, 1.6f, 5}, 0.3f);
  ASSERT_TRUE(onPlatform);
  EXPECT_NEAR(onPlatform->y, 1.5f, 0.15f);
  EXPECT_TRUE(mesh.FindNearestPoint({-10, 0.1f, -10}, 0.3f));
}

TEST_F(NavSceneGeometry, LeavesOutWhatMovesWhatIsOffAndWhatIsExcluded) {
  Floor();
  Box("trigger", {0, 1, 0}, {1, 1, 1}, 0, true);
  Box("disabled", {2, 1, 0}, {1, 1, 1})->GetComponent<ph::BoxCollider>()->SetEnabled(false);
  Box("inactive", {4, 1, 0}, {1, 1, 1})->SetActive(false);
  auto* crate = Box("crate", {6, 1, 0}, {1, 1, 1});
  crate->AddComponent<ph::Rigidbody>();
  auto* lift = Box("lift", {8, 1, 0}, {1, 1, 1});
  lift->AddComponent<ph::Rigidbody>()->SetKinematic(true);  // kept: it moves only when told
  auto* door = Box("door", {10, 1, 0}, {1, 1, 1});
  auto* handle = Box("door/handle", {10, 1.5f, 0.6f}, {0.1f, 0.1f, 0.1f});
  handle->transform().SetParent(&door->transform());
  Box("decor", {12, 1, 0}, {1, 1, 1}, 7);

  NavGeometry all = CollectNavGeometry(scene());
  EXPECT_EQ(all.colliders, 5) << "floor, lift, door, handle, decor and nothing else";

  NavGeometryFilter f;
  f.excludeObjects.push_back(door);
  f.excludeLayers = ph::LayerBit(7);
  NavGeometry some = CollectNavGeometry(scene(), f);
  EXPECT_EQ(some.colliders, 2) << "floor and lift";
  for (auto& v : some.vertices) EXPECT_FALSE(v.x > 9 && v.y > 0.1f) << "door, handle or decor taken";
}

}  // namespace
