/*
 * Makes materials and mesh objects for the scene builders and measures what an object tree shows.
 * Materials are owned by one SceneAssets component per scene, created on first need, so the
 * returned pointers are good only while that scene lives.
 */
#include "scenes/SceneParts.h"

#include "engine/render/MeshRenderer.h"
#include "scenes/SceneAssets.h"

#include <memory>
#include <vector>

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

// Walks the tree with its own stack instead of recursion. The first vertex sets both corners, so
// `lo` and `hi` need no starting values; when the result is false they are left untouched.
bool MeshBounds(engine::GameObject& o, const glm::mat4& toSpace, glm::vec3& lo, glm::vec3& hi) {
  bool any = false;
  std::vector<engine::GameObject*> todo{&o};
  while (!todo.empty()) {
    engine::GameObject* g = todo.back();
    todo.pop_back();
    if (auto* mr = g->GetComponent<engine::render::MeshRenderer>(); mr && mr->mesh) {
      // Each vertex goes from mesh to world to the target space before it is compared, so the box
      // stays tight for turned objects.
      glm::mat4 m = toSpace * g->transform().WorldMatrix();
      for (const glm::vec3& p : mr->mesh->positions) {
        glm::vec3 q = glm::vec3(m * glm::vec4(p, 1.f));
        lo = any ? glm::min(lo, q) : q;
        hi = any ? glm::max(hi, q) : q;
        any = true;
      }
    }
    for (engine::Transform* t : g->transform().children()) todo.push_back(t->gameObject());
  }
  return any;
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
