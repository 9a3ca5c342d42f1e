#include "scenes/SceneParts.h"

#include "engine/render/MeshRenderer.h"
#include "scenes/SceneAssets.h"

#include <memory>

namespace scenes {

engine::Material* NewMaterial(engine::Scene& scene, const std::string& texture, glm::vec4 color, float uvScale) {
  auto* assets = scene.FindObjectOfType<SceneAssets>();
  if (!assets) assets = scene.CreateObject("SceneAssets")->AddComponent<SceneAssets>();
  auto* m = assets->Add(std::make_unique<engine::Material>("lit"));
  m->SetTexture(texture);
  m->SetColor("_Color", color);
  m->SetFloat("_UVScale", uvScale);
  return m;
}

engine::GameObject* MeshObject(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                               engine::render::Mesh mesh, engine::Material* material) {
  auto* o = scene.CreateObject(name, parent);
  auto* mr = o->AddComponent<engine::render::MeshRenderer>();
  mr->mesh = std::make_shared<engine::render::Mesh>(std::move(mesh));
  mr->material = material;
  return o;
}

}  // namespace scenes
