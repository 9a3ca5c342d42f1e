/*
 * Finds HUD controls by object name and tests whether a finger could reach one. Both lookups share
 * one notion of a control, and reachability uses RaycastUi, the same hit test that pointer events
 * go through. FindControl keeps its matches in a static cache shared by its callers, while
 * ListControls scans the scene on each call.
 */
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
  // Which objects are controls of that name changes only with the scene's contents and the
  // tree; which of them is active is asked anew each time. A bot asks every frame.
  struct Known {
    const Scene* scene;
    std::string name;
    uint64_t contents, hierarchy;
    std::vector<GameObject*> controls;  // in the scene's order
  };
  static std::vector<Known> known;
  const uint64_t contents = Scene::contentsVersion(), hierarchy = Transform::hierarchyVersion();
  auto k = std::find_if(known.begin(), known.end(), [&](const Known& x) { return x.scene == &scene && x.name == name; });
  // A change in either version may leave the stored pointers stale, so the list is rebuilt before
  // it is read. A name without controls is kept too, as an empty list.
  if (k == known.end() || k->contents != contents || k->hierarchy != hierarchy) {
    if (k == known.end()) {
      // At 64 entries the earliest inserted one goes, however recently it was used.
      if (known.size() >= 64) known.erase(known.begin());
      k = known.insert(known.end(), Known{&scene, std::string(name), 0, 0, {}});
    }
    k->contents = contents;
    k->hierarchy = hierarchy;
    k->controls.clear();
    for (auto& o : scene.objects())
      if (o->name == name && IsControl(*o)) k->controls.push_back(o.get());
  }
  for (GameObject* o : k->controls)
    if (o->activeInHierarchy()) return o;
  return k->controls.empty() ? nullptr : k->controls.front();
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
  // The hit may be a child, such as a picture on a button, so its parents are searched for the
  // control.
  GameObject* hit = RaycastUi(control.scene()->runtime(), r->ScreenRect().center());
  for (; hit; hit = hit->parent())
    if (hit == &control) return true;
  return false;
}

}  // namespace engine::ui
