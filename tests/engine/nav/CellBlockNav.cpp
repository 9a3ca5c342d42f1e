/*
 * Registers a scene built from JSON data with static colliders, and loads it during construction.
 */
#include "CellBlockNav.h"

#include "scenes/CellBlock.h"
#include "scenes/SceneData.h"
#include "scenes/StaticColliders.h"

#include <nlohmann/json.hpp>

namespace navtest {

CellBlockScene::CellBlockScene() {
  rt.AddSystem(&physics);
  rt.RegisterScene("cellblock", [](engine::Scene& s) {
    scenes::BuildCellBlock(s, scenes::LoadData("cellblock.json"));
    // Collected before any colliders are added, so the loop over s.objects() has finished by then.
    std::vector<engine::GameObject*> roots;
    for (auto& o : s.objects())
      if (!o->parent()) roots.push_back(o.get());
    for (auto* r : roots) scenes::AddStaticColliders(*r);
  });
  rt.LoadScene("cellblock");
}

}  // namespace navtest
