/*
 * Turns a press or drag into a value; pointer input and SetValue both end in
 * SetValueWithoutNotify, which stores it and moves the fill and handle.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Slider::SetValueWithoutNotify(float v) {
  // A NaN would pass through std::clamp unchanged.
  if (!std::isfinite(v)) v = 0.f;
  value_ = std::clamp(v, 0.f, 1.f);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float before = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping, so dragging on past an end does not notify again.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  if (fillImage) fillImage->fillAmount = value_;
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = value_;
}

void Slider::SetFromPointer(glm::vec2 p) {
  auto* rect = gameObject()->GetComponent<RectWidget>();
  if (!rect) return;
  Rect r = rect->ScreenRect();
  float w = r.size().x;
  // With a rectangle from x 100 to 300, a finger at 150 gives 0.25.
  SetValue(w > 0 ? (p.x - r.min.x) / w : 0.f);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (!interactable) return;
  pressed_ = over_ = true;
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (!interactable || !pressed_) return;
  SetFromPointer(e.position);
}

}  // namespace engine::ui
