/*
 * Puts an object on the interactable layer and gives it one box, fitted to its meshes by
 * MakeUsable or sized by the caller in MakeReachable.
 */
#include "scenes/Usable.h"

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "game/Layers.h"
#include "scenes/SceneParts.h"

#include <functional>

namespace scenes {

void MakeUsable(engine::GameObject& o) {
  glm::vec3 lo(0.f), hi(0.f);
  // The inverse world matrix brings the bounds into the object's own space, whatever its place or
  // turn.
  bool shows = MeshBounds(o, glm::inverse(o.transform().WorldMatrix()), lo, hi);
  // The one box replaces the parts' own colliders.
  std::function<void(engine::GameObject&)> drop = [&](engine::GameObject& g) {
    if (auto* c = g.GetComponent<engine::physics::Collider>()) g.scene()->runtime().Destroy(c);
    for (engine::Transform* t : g.transform().children()) drop(*t->gameObject());
  };
  drop(o);
  o.layer = game::layers::kInteractable;
  // With no mesh there is nothing to measure, so only the layer is set.
  if (!shows) return;
  auto* box = o.AddComponent<engine::physics::BoxCollider>();
  box->SetCenter((lo + hi) * 0.5f);
  box->SetSize(hi - lo);
}

engine::physics::BoxCollider* MakeReachable(engine::GameObject& o, glm::vec3 size, glm::vec3 center) {
  o.layer = game::layers::kInteractable;
  auto* box = o.AddComponent<engine::physics::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(center);
  box->SetTrigger(true);
  return box;
}

}  // namespace scenes
