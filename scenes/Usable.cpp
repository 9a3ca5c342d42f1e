#include "scenes/Usable.h"

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Layers.h"

#include <functional>

namespace scenes {

void MakeUsable(engine::GameObject& o) {
  glm::vec3 lo(1e9f), hi(-1e9f);
  glm::mat4 toLocal = glm::inverse(o.transform().WorldMatrix());
  std::function<void(engine::GameObject&)> visit = [&](engine::GameObject& g) {
    if (auto* mr = g.GetComponent<engine::render::MeshRenderer>(); mr && mr->mesh) {
      glm::mat4 m = toLocal * g.transform().WorldMatrix();
      for (const glm::vec3& p : mr->mesh->positions) {
        glm::vec3 q = glm::vec3(m * glm::vec4(p, 1.f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
      }
    }
    if (auto* c = g.GetComponent<engine::physics::Collider>()) g.scene()->runtime().Destroy(c);
    for (engine::Transform* t : g.transform().children()) visit(*t->gameObject());
  };
  visit(o);
  o.layer = game::layers::kInteractable;
  if (lo.x > hi.x) return;
  auto* box = o.AddComponent<engine::physics::BoxCollider>();
  box->center = (lo + hi) * 0.5f;
  box->size = hi - lo;
}

}  // namespace scenes
