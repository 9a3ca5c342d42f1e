/*
 * Walks an object tree depth first, adding triangle colliders and counting only those whose mesh
 * SetMesh accepts.
 */
#include "scenes/StaticColliders.h"

#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"

namespace scenes {

int AddStaticColliders(engine::GameObject& root) {
  int added = 0;
  auto* mr = root.GetComponent<engine::render::MeshRenderer>();
  if (mr && mr->mesh && mr->mesh->triangleCount() > 0 && !root.GetComponent<engine::physics::Collider>()) {
    auto* mc = root.AddComponent<engine::physics::MeshCollider>();
    if (mc->SetMesh(mr->mesh->positions, mr->mesh->indices)) ++added;
  }
  auto kids = root.transform().children();
  // Children are visited even when the piece itself was skipped, so a parent without a mesh does
  // not cut off those below it.
  for (engine::Transform* t : kids) added += AddStaticColliders(*t->gameObject());
  return added;
}

}  // namespace scenes
