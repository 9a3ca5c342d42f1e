#pragma once
// A plain slider drawn by a fill image and a handle (the loading bar). Writing Value clamps it
// to 0..1, fills `Fill` that far and moves `Handle` along `Fill`'s width; a press or drag sets
// it from the finger; `actOnUp` runs when a drag ends.
#include "engine/core/Component.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

namespace game {

class SliderPro : public engine::Component, public engine::ui::IPointerHandler {
 public:
  engine::ui::RectWidget* Handle = nullptr;
  engine::ui::Image* Fill = nullptr;
  engine::ui::Callbacks<> actOnUp;
  float _value = 0.f;
  engine::ui::RectWidget* _rectTransform = nullptr;  // its own; found when created if unset

  float Value() const { return _value; }
  void Value(float v);

  void OnCreate() override;
  unsigned HandledPointerEvents() const override { return engine::ui::kPointerDown | engine::ui::kPointerDrag; }
  void OnPointerDown(const engine::ui::PointerEventData& e) override { FromPointer(e.position); }
  void OnDrag(const engine::ui::PointerEventData& e) override { FromPointer(e.position); }
  void OnEndDrag(const engine::ui::PointerEventData&) override { actOnUp.Invoke(); }

 private:
  void FromPointer(glm::vec2 screen);
};

}  // namespace game
