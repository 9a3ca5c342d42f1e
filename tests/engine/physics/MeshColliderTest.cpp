#include "PhysicsFixture.h"

#include "engine/core/Log.h"

namespace physics_test {
namespace {

using PhysicsMeshCollider = PhysicsFixture;

// A flat square of two triangles at height y, `size` wide, centred on the origin.
void Square(ph::MeshCollider& m, float y, float size) {
  float h = size / 2;
  std::vector<glm::vec3> p{{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}};
  std::vector<uint32_t> i{0, 2, 1, 0, 3, 2};
  ASSERT_TRUE(m.SetMesh(p, i));
}

TEST_F(PhysicsMeshCollider, ChunkMeshIsHitAndCanBeReplaced) {
  engine::GameObject* chunk = scene().CreateObject("chunk");
  chunk->tag = "Beach";
  chunk->transform().SetLocalPosition({10, 0, 0});
  auto* mesh = chunk->AddComponent<ph::MeshCollider>();
  Square(*mesh, 0, 4);
  EXPECT_EQ(mesh->triangleCount(), 2u);
  auto hit = world.Raycast({10.5f, 5, 0.5f}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->tag, "Beach");
  EXPECT_NEAR(hit->point.y, 0, 1e-4);
  EXPECT_NEAR(hit->normal.y, 1, 1e-4);
  // From below it is seen as well, facing the ray.
  auto under = world.Raycast({10.5f, -5, 0.5f}, {0, 1, 0});
  ASSERT_TRUE(under);
  EXPECT_NEAR(under->normal.y, -1, 1e-4);

  // A dig lowers the chunk: only its own triangles change.
  Square(*mesh, -1.5f, 4);
  EXPECT_NEAR(world.Raycast({10.5f, 5, 0.5f}, {0, -1, 0})->point.y, -1.5f, 1e-4);

  // The controller walks on it like on any floor.
  engine::GameObject* player = scene().CreateObject("player");
  player->transform().SetLocalPosition({10, -1.4f, 0});
  auto* cc = player->AddComponent<ph::CharacterController>();
  cc->SetCenter({0, 1, 0});
  for (int i = 0; i < 30; ++i) {
    cc->Move({0.02f, -0.05f, 0});
    rt.Frame(kFrame);
  }
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(player->transform().position().y, -1.5f + cc->skinWidth, 2e-3);
}

TEST_F(PhysicsMeshCollider, BadMeshIsRefusedAndLeavesNoShape) {
  auto* mesh = scene().CreateObject("chunk")->AddComponent<ph::MeshCollider>();
  Square(*mesh, 0, 4);
  std::vector<glm::vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  engine::log::EnableCapture(true);
  EXPECT_FALSE(mesh->SetMesh(p, std::vector<uint32_t>{0, 1, 7}));
  EXPECT_FALSE(mesh->SetMesh(p, std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(engine::log::TakeCaptured().size(), 2u);
  engine::log::EnableCapture(false);
  EXPECT_EQ(mesh->triangleCount(), 0u);
  EXPECT_FALSE(mesh->inWorld());
  EXPECT_FALSE(world.Raycast({0.5f, 5, 0.5f}, {0, -1, 0}));
}

}  // namespace
}  // namespace physics_test
