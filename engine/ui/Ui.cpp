/*
 * Finds an element's canvas by walking up its parents and computes its screen rectangle by
 * recursing to the canvas, from parent to child. Nothing is cached, so each call sees the present
 * anchors, offsets and canvas size.
 */
#include "engine/ui/Ui.h"

#include "engine/core/Scene.h"

#include <algorithm>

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
  const bool onCanvas = !p || p->GetComponent<Canvas>();
  if (!onCanvas) {
    if (auto* pr = p->GetComponent<RectWidget>()) parent = pr->ScreenRect();
  } else {
    parent.max = canvas ? canvas->screenSize : Canvas::kReferenceSize;
  }
  const float k = canvas ? canvas->scale() : 1.f;
  glm::vec2 size = parent.size();
  Rect r;
  // On a 1920x1080 canvas the scale is 1.5, so an anchor of 0.5 with an offset of -100 lands at x
  // = 960 - 150 = 810.
  r.min = parent.min + anchorMin * size + offsetMin * k;
  r.max = parent.min + anchorMax * size + offsetMax * k;
  // Make room for the kept strip (see Canvas::keepClear); children follow their parent.
  if (canvas && !canvas->keepClear.empty() && r.min.x < canvas->keepClear.maxX && r.max.x > canvas->keepClear.minX &&
      canvas->gameObject() != self) {
    const Canvas::Strip& strip = canvas->keepClear;
    const float top = canvas->screenSize.y - strip.height;
    float rise = 0;
    // Children of a parent already raised off the bottom edge fail this test, so they are not
    // lifted twice.
    if (anchorMin.y == 1.f && anchorMax.y == 1.f && parent.max.y >= canvas->screenSize.y - 0.5f) rise = strip.height;
    else if (onCanvas && anchorMin.y == anchorMax.y && r.max.y > top) rise = std::min(r.max.y - top, std::max(0.f, r.min.y));
    r.min.y -= rise;
    r.max.y -= rise;
  }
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
