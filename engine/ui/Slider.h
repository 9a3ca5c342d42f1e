#pragma once
// A horizontal slider, left to right, value 0..1. A press or drag on it sets the value from the
// finger's x inside the slider's rectangle (only while interactable); `onValueChanged` runs
// whenever the value actually changes, from a finger or from SetValue.
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IPointerHandler {
 public:
  Callbacks<float> onValueChanged;
  Image* fillImage = nullptr;       // optional: its fillAmount follows the value
  RectWidget* handleRect = nullptr;  // optional: its anchors' x follow the value

  float value() const { return value_; }
  void SetValue(float v);  // clamped to 0..1
  void SetValueWithoutNotify(float v);

  unsigned HandledPointerEvents() const override { return kPointerDown | kPointerUp | kPointerDrag; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnDrag(const PointerEventData& e) override;

 private:
  void SetFromPointer(glm::vec2 p);
  void UpdateVisuals();
  float value_ = 0.f;
};

}  // namespace engine::ui
