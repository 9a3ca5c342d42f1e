/*
 * Hit-tests the canvases and turns each pointer's down, move and up into calls on handler
 * components. A down picks the objects that take the press, click and drag and stores them as
 * handles under the pointer's id; later moves and the release resolve those handles to find the
 * receivers. Hover is instead worked out afresh from the hit test as the pointer moves. PointerUp,
 * PointerCancel and a repeated down all go through Release.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine::ui {
namespace {

bool HasEnabledHandler(const GameObject& o, unsigned bits) {
  for (auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && (h->HandledPointerEvents() & bits)) return true;
  }
  return false;
}

bool IsTarget(const GameObject& o) {
  if (!o.GetComponent<RectWidget>()) return false;
  if (auto* img = o.GetComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
  return HasEnabledHandler(o, ~0u);
}

// Each hit overwrites best, so the last one in parent-first order wins. An inactive object cuts
// off its whole subtree, but a parent that misses the point does not: children may stick out of
// its rectangle.
void Walk(GameObject* o, glm::vec2 pos, GameObject*& best) {
  if (!o->activeSelf() || o->destroyed()) return;
  if (IsTarget(*o) && o->GetComponent<RectWidget>()->ScreenRect().Contains(pos)) best = o;
  for (Transform* t : o->transform().children()) Walk(t->gameObject(), pos, best);
}

// Every object from `o` up to its canvas root, nearest first.
std::vector<GameObject*> Chain(GameObject* o) {
  std::vector<GameObject*> out;
  for (; o; o = o->parent()) out.push_back(o);
  return out;
}

}  // namespace

GameObject* RaycastUi(Runtime& rt, glm::vec2 pos) {
  std::vector<Canvas*> canvases;
  for (Scene* s : {&rt.persistentScene(), rt.activeScene()}) {
    if (!s) continue;
    s->Each<Canvas>([&](Canvas* c) {
      GameObject* p = c->gameObject()->parent();
      // A canvas inside another is reached by the walk from its root, so only roots are collected.
      if (!(p && CanvasOf(*p)) && c->gameObject()->activeInHierarchy()) canvases.push_back(c);
    });
  }
  // Stable, so canvases of equal sortOrder keep the order of collection: the active scene's are
  // walked after the persistent ones and win.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  GameObject* best = nullptr;
  for (Canvas* c : canvases) Walk(c->gameObject(), pos, best);
  return best;
}

GameObject* FindHandlerObject(GameObject* o, unsigned bits) {
  for (; o; o = o->parent())
    if (o->activeInHierarchy() && HasEnabledHandler(*o, bits)) return o;
  return nullptr;
}

void SendPointerEvent(GameObject* o, unsigned bit, const PointerEventData& e) {
  if (!o) return;
  // Gathered before the first call, since a handler may change the component list that this loop
  // walks.
  std::vector<IPointerHandler*> targets;
  for (auto& c : o->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && (h->HandledPointerEvents() & bit)) targets.push_back(h);
  }
  for (IPointerHandler* h : targets) {
    switch (bit) {
      case kPointerDown: h->OnPointerDown(e); break;
      case kPointerUp: h->OnPointerUp(e); break;
      case kPointerClick: h->OnPointerClick(e); break;
      case kPointerEnter: h->OnPointerEnter(e); break;
      case kPointerExit: h->OnPointerExit(e); break;
      default: break;
    }
  }
}

namespace {
// Drag has three calls under one bit.
enum class DragStep { Begin, Move, End };
void SendDrag(GameObject* o, DragStep step, const PointerEventData& e) {
  if (!o) return;
  std::vector<IPointerHandler*> targets;
  for (auto& c : o->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && (h->HandledPointerEvents() & kPointerDrag))
      targets.push_back(h);
  }
  for (IPointerHandler* h : targets) {
    if (step == DragStep::Begin) h->OnBeginDrag(e);
    else if (step == DragStep::Move) h->OnDrag(e);
    else h->OnEndDrag(e);
  }
}
}  // namespace

void EventSystem::OnDisable() {
  // Dropped without events: this also runs while a scene is torn down, when the listeners of a
  // pressed control may already be gone.
  pointers_.clear();
  // Another system may have become current since; its place is kept.
  if (current_ == this) current_ = nullptr;
}

GameObject* EventSystem::Raycast(glm::vec2 pos) const { return RaycastUi(runtime(), pos); }

bool EventSystem::IsOverUI(glm::vec2 pos) const { return Raycast(pos) != nullptr; }

bool EventSystem::IsPointerOverUI(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && IsOverUI(it->second.data.position);
}

// Sends events only where the two parent chains differ. Moving from label A to label B under one
// button exits A and enters B, while the button, present in both chains, hears nothing. Exits run
// from the innermost object outwards, enters from the outermost inwards.
void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
  Runtime& rt = runtime();
  GameObject* old = rt.Resolve(p.hover);
  if (old == hit) return;
  auto oldChain = Chain(old);
  auto newChain = Chain(hit);
  p.hover = hit ? hit->handle() : ObjectHandle{};
  for (GameObject* o : oldChain)
    if (std::find(newChain.begin(), newChain.end(), o) == newChain.end()) SendPointerEvent(o, kPointerExit, p.data);
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end()) SendPointerEvent(*it, kPointerEnter, p.data);
}

void EventSystem::PointerDown(int id, glm::vec2 pos) {
  Runtime::CallbackScope scope(runtime());
  // A second down with an id still held ends the first press as a cancel, so its taker gets an up
  // and no click.
  if (pointers_.count(id)) Release(id, pointers_[id].data.position, true);
  Pointer& p = pointers_[id];
  p.data = PointerEventData{id, pos, glm::vec2(0.f), pos, false};
  GameObject* hit = Raycast(pos);
  UpdateHover(p, hit);
  GameObject* press = FindHandlerObject(hit, kPointerDown);
  // Without a down handler, the click handler's object takes the press. Events are still filtered
  // by bits, so it gets the up only if it handles kPointerUp.
  if (!press) press = FindHandlerObject(hit, kPointerClick);
  GameObject* drag = FindHandlerObject(hit, kPointerDrag);
  GameObject* click = FindHandlerObject(hit, kPointerClick);
  p.press = press ? press->handle() : ObjectHandle{};
  p.click = click ? click->handle() : ObjectHandle{};
  p.drag = drag ? drag->handle() : ObjectHandle{};
  SendPointerEvent(press, kPointerDown, p.data);
}

void EventSystem::PointerMove(int id, glm::vec2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Runtime::CallbackScope scope(runtime());
  Pointer& p = it->second;
  p.data.delta = pos - p.data.position;
  p.data.position = pos;
  // There is no drag threshold: any nonzero move starts the drag, and a repeat of the same
  // position ends here.
  if (p.data.delta == glm::vec2(0.f)) return;
  UpdateHover(p, Raycast(pos));
  if (GameObject* drag = runtime().Resolve(p.drag)) {
    if (!p.dragging) {
      p.dragging = true;
      SendDrag(drag, DragStep::Begin, p.data);
    }
    SendDrag(drag, DragStep::Move, p.data);
  }
}

void EventSystem::PointerUp(int id, glm::vec2 pos) {
  Runtime::CallbackScope scope(runtime());
  Release(id, pos, false);
}

void EventSystem::PointerCancel(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Runtime::CallbackScope scope(runtime());
  Release(id, it->second.data.position, true);
}

void EventSystem::CancelAll() {
  std::vector<int> ids;
  // PointerCancel erases from pointers_, so the ids are copied first.
  for (auto& [id, p] : pointers_) ids.push_back(id);
  for (int id : ids) PointerCancel(id);
}

void EventSystem::Release(int id, glm::vec2 pos, bool canceled) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Copied and erased before any event goes out, so handlers see the pointer as gone and a nested
  // release of the same id does nothing.
  Pointer p = it->second;
  pointers_.erase(it);
  Runtime& rt = runtime();
  p.data.delta = pos - p.data.position;
  p.data.position = pos;
  p.data.canceled = canceled;
  GameObject* press = rt.Resolve(p.press);
  SendPointerEvent(press, kPointerUp, p.data);
  // Handlers are compared, not hits: pressing a button's label and releasing over its icon still
  // clicks.
  if (GameObject* click = rt.Resolve(p.click); click && !canceled)
    if (FindHandlerObject(Raycast(pos), kPointerClick) == click) SendPointerEvent(click, kPointerClick, p.data);
  // The end of a drag comes last, after up and click, and is sent on a cancel as well, with
  // canceled set.
  if (p.dragging)
    if (GameObject* drag = rt.Resolve(p.drag)) SendDrag(drag, DragStep::End, p.data);
}

bool IsPointerOverUI(int fingerId) {
  auto* es = EventSystem::current();
  return es && es->IsPointerOverUI(fingerId);
}

bool IsOverUI(glm::vec2 pos) {
  auto* es = EventSystem::current();
  return es && es->IsOverUI(pos);
}

}  // namespace engine::ui
