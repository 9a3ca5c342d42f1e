/*
 * Builds the cell block and places its camera, both from the same JSON data, so a scene with a
 * live main camera must be loaded before View is called.
 */
#include "RenderFixture.h"

#include "scenes/CellBlock.h"
#include "scenes/SceneData.h"

#include <nlohmann/json.hpp>

namespace render_test {

void RenderTest::BuildCellBlock(engine::Scene& s) { scenes::BuildCellBlock(s, scenes::LoadData("cellblock.json")); }

void RenderTest::View(const char* name) {
  auto views = scenes::LoadData("cellblock.json")["views"][name];
  auto* cam = engine::render::Camera::main;
  // A failed ASSERT leaves only View; the calling test goes on.
  ASSERT_NE(cam, nullptr);
  auto p = views["position"].get<std::vector<float>>();
  auto e = views["euler"].get<std::vector<float>>();
  cam->transform()->SetPosition({p[0], p[1], p[2]});
  cam->transform()->SetEulerAngles({e[0], e[1], e[2]});
}

}  // namespace render_test
