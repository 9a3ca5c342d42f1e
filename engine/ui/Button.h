#pragma once
// A button: `onClick` runs on release over the button that took the press, while the button is
// interactable and active. Derived controls (hold buttons) override the pointer handlers and
// call these first, the way the base behaviour is kept.
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerHandler {
 public:
  Callbacks<> onClick;

  unsigned HandledPointerEvents() const override {
    return kPointerDown | kPointerUp | kPointerClick | kPointerEnter | kPointerExit;
  }
  void OnPointerDown(const PointerEventData&) override {
    if (!interactable) return;
    pressed_ = over_ = true;
  }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnPointerEnter(const PointerEventData&) override { over_ = true; }
  void OnPointerExit(const PointerEventData&) override { over_ = false; }
  void OnPointerClick(const PointerEventData&) override {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
  }
};

}  // namespace engine::ui
