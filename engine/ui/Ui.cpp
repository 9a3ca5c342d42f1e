#include "engine/ui/Ui.h"

namespace engine::ui {

Canvas* CanvasOf(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) return c;
  return nullptr;
}

Rect RectWidget::ScreenRect() const {
  const GameObject* self = gameObject();
  Rect parent;
  const GameObject* p = self->parent();
  if (p && !p->GetComponent<Canvas>()) {
    if (auto* pr = p->GetComponent<RectWidget>()) parent = pr->ScreenRect();
  } else {
    Canvas* c = CanvasOf(*self);
    parent.max = c ? c->screenSize : glm::vec2(1280.f, 720.f);
  }
  glm::vec2 size = parent.size();
  Rect r;
  r.min = parent.min + anchorMin * size + offsetMin;
  r.max = parent.min + anchorMax * size + offsetMax;
  return r;
}

}  // namespace engine::ui
