#pragma once
// The on-screen joystick: a fixed base (this object's rectangle) with a knob (a child
// RectWidget anchored at the base's centre). A finger that goes down inside the base drives
// it until it lifts; other fingers are ignored meanwhile. Axes are -1..1, x to the right and
// y up (screen y runs down). While no finger holds it, the axes are whatever the keyboard
// feeds through SetKeyboardAxes, so desktop play moves through the same two numbers.
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

#include <vector>

namespace engine::ui {

class Joystick : public Component, public IPointerHandler {
 public:
  RectWidget* knob = nullptr;
  float handleRange = 1.f;  // how far the knob travels, in base radii
  float deadZone = 0.f;     // axes below this length read as 0

  float Horizontal() const { return Axes().x; }
  float Vertical() const { return Axes().y; }
  glm::vec2 Axes() const { return pointerId_ >= 0 ? pointerAxes_ : keyboardAxes_; }
  bool held() const { return pointerId_ >= 0; }
  void SetKeyboardAxes(glm::vec2 axes);

  // Where a finger should go to push the stick by `axes` (used by scripts).
  glm::vec2 ScreenPointFor(glm::vec2 axes) const;
  glm::vec2 BaseCenter() const;

  // Enabled joysticks, in the order they were enabled.
  static const std::vector<Joystick*>& All() { return all_; }

  unsigned HandledPointerEvents() const override { return kPointerDown | kPointerUp | kPointerDrag; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float Radius() const;
  void Follow(glm::vec2 pos);
  void PlaceKnob(glm::vec2 axes);

  int pointerId_ = -1;
  glm::vec2 pointerAxes_{0.f};
  glm::vec2 keyboardAxes_{0.f};
  static inline std::vector<Joystick*> all_;
};

}  // namespace engine::ui
