#include "engine/ui/Controls.h"

#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace engine::ui {
namespace {

bool IsControl(const GameObject& o) {
  if (o.destroyed() || !o.GetComponent<RectWidget>() || !CanvasOf(o)) return false;
  for (auto& c : o.components())
    if (dynamic_cast<IPointerHandler*>(c.get())) return true;
  return false;
}

}  // namespace

GameObject* FindControl(const Scene& scene, std::string_view name) {
  GameObject* inactive = nullptr;
  for (auto& o : scene.objects()) {
    if (o->name != name || !IsControl(*o)) continue;
    if (o->activeInHierarchy()) return o.get();
    if (!inactive) inactive = o.get();
  }
  return inactive;
}

std::vector<std::string> ListControls(const Scene& scene) {
  std::vector<std::string> out;
  for (auto& o : scene.objects())
    if (IsControl(*o) && std::find(out.begin(), out.end(), o->name) == out.end()) out.push_back(o->name);
  return out;
}

bool IsControlReachable(GameObject& control) {
  if (!control.activeInHierarchy()) return false;
  auto* r = control.GetComponent<RectWidget>();
  if (!r) return false;
  GameObject* hit = RaycastUi(control.scene()->runtime(), r->ScreenRect().center());
  for (; hit; hit = hit->parent())
    if (hit == &control) return true;
  return false;
}

}  // namespace engine::ui
