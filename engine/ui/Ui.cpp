#include "engine/ui/Ui.h"

#include "engine/core/Scene.h"

namespace engine::ui {

Canvas* CanvasOf(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) return c;
  return nullptr;
}

float UiScale(const GameObject& o) {
  Canvas* c = CanvasOf(o);
  return c ? c->scale() : 1.f;
}

float RectWidget::Scale() const { return UiScale(*gameObject()); }

Rect RectWidget::ScreenRect() const {
  const GameObject* self = gameObject();
  Rect parent;
  const GameObject* p = self->parent();
  Canvas* canvas = CanvasOf(*self);
  if (p && !p->GetComponent<Canvas>()) {
    if (auto* pr = p->GetComponent<RectWidget>()) parent = pr->ScreenRect();
  } else {
    parent.max = canvas ? canvas->screenSize : Canvas::kReferenceSize;
  }
  const float k = canvas ? canvas->scale() : 1.f;
  glm::vec2 size = parent.size();
  Rect r;
  r.min = parent.min + anchorMin * size + offsetMin * k;
  r.max = parent.min + anchorMax * size + offsetMax * k;
  return r;
}

bool AnyModalShown(const GameObject& o) {
  Scene* scene = o.scene();
  if (!scene) return false;
  bool shown = false;
  scene->Each<ModalPanel>([&](ModalPanel* m) { shown = shown || m->gameObject()->activeInHierarchy(); });
  return shown;
}

}  // namespace engine::ui
