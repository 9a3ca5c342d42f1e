// A strike on the ground is seen: the carved hole changes the picture where it was made, in the
// very frame after the strike (a chunk whose mesh was replaced must not drop out of the picture).
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrainkit/TerrainKit.h"
#include "tests/engine/render/RenderFixture.h"

namespace render_test {
namespace {

struct TerrainStrike : RenderTest {};

TEST_F(TerrainStrike, TheCarvedHoleShowsAtOnce) {
  engine::physics::PhysicsWorld physics;
  rt_->AddSystem(&physics);
  engine::terrainkit::TerrainKit* kit = nullptr;
  engine::Material dirt("unlit");  // the picture depends on the ground alone, not on the lights
  dirt.SetTexture("dirt");
  dirt.SetFloat("_UVScale", 1.f);
  Load([&](engine::Scene& s) {
    auto* cam = s.CreateObject("Main Camera");
    cam->AddComponent<engine::render::Camera>();
    cam->transform().SetPosition({0, 2.5f, -2.5f});
    cam->transform().SetEulerAngles({45, 0, 0});
    kit = s.CreateObject("Terrain")->AddComponent<engine::terrainkit::TerrainKit>();
    kit->settings.groundSurfaceY = -0.25f;
    kit->settings.chunkVoxels = 8;
    kit->settings.shaftMin = {-4, -4};
    kit->settings.shaftMax = {4, 4};
    kit->material = &dirt;
  });
  Frame();
  std::vector<uint8_t> before = pixels_;
  int ground = 0;
  for (size_t i = 0; i < before.size(); i += 4) ground += (before[i] + before[i + 1] + before[i + 2]) > 30;
  EXPECT_GT(ground, kW * kH / 2) << "the ground fills the picture";

  kit->Modify({0, -0.25f, 0}, 0, 0, 2, 1, 1.0f);
  Frame();
  int changed = 0, dropped = 0;
  for (int y = kH / 3; y < kH * 2 / 3; ++y)
    for (int x = kW / 3; x < kW * 2 / 3; ++x) {
      size_t i = (static_cast<size_t>(y) * kW + x) * 4;
      int d = std::abs(before[i] - pixels_[i]) + std::abs(before[i + 1] - pixels_[i + 1]) +
              std::abs(before[i + 2] - pixels_[i + 2]);
      changed += d > 24;
      dropped += (pixels_[i] + pixels_[i + 1] + pixels_[i + 2]) <= 6;
    }
  EXPECT_GT(changed, (kW / 3) * (kH / 3) / 10) << "the middle of the picture shows the hole";
  EXPECT_LT(dropped, (kW / 3) * (kH / 3) / 100) << "no ground dropped out of the picture";
  rt_->Shutdown();
  rt_->RemoveSystem(&physics);
}

}  // namespace
}  // namespace render_test
