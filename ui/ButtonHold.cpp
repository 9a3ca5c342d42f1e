/*
 * Pointer events start and end a hold, and Update turns its length into repeated callbacks.
 */
#include "ui/ButtonHold.h"

namespace game {

void ButtonHold::OnPointerDown(const engine::ui::PointerEventData& e) {
  Button::OnPointerDown(e);
  isHolding = true;
  holdTime = 0.f;
}

void ButtonHold::OnPointerUp(const engine::ui::PointerEventData& e) {
  Button::OnPointerUp(e);
  isHolding = false;
  onHoldEnd.Invoke();
}

void ButtonHold::OnPointerExit(const engine::ui::PointerEventData& e) {
  Button::OnPointerExit(e);
  isHolding = false;
  onHoldEnd.Invoke();
}

void ButtonHold::Update() {
  if (!isHolding) return;
  holdTime += time().deltaTime;
  // With the 0.1 s default and frames of 0.04 s, the time runs 0.04, 0.08, 0.12, so the third
  // frame is the first to fire.
  if (holdTime >= holdThreshold) onHold.Invoke();
}

void ButtonHold::OnApplicationFocus(bool) { isHolding = false; }

void ButtonHold::OnDisable() {
  Button::OnDisable();
  isHolding = false;
}

}  // namespace game
