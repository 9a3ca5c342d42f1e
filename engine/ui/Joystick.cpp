/*
 * Turns one finger, or keyboard input, into a pair of axes and keeps the knob placed to match.
 * pointerId_ decides which source counts: from 0 up a finger holds the stick, and -1 leaves it to
 * the keyboard. Keyboard axes are stored even while a finger holds, so the release can move the
 * knob straight to them.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine::ui {

void Joystick::OnEnable() { all_.push_back(this); }

void Joystick::OnDisable() {
  std::erase(all_, this);
  // Disabled handlers get no up event, so the hold is dropped here; a leftover id would block
  // later presses.
  pointerId_ = -1;
  pointerAxes_ = glm::vec2(0.f);
  // The knob is left alone: when the scene is torn down it is destroyed before its parent.
}

void Joystick::SetKeyboardAxes(glm::vec2 axes) {
  float len = glm::length(axes);
  keyboardAxes_ = len > 1.f ? axes / len : axes;
  if (pointerId_ < 0) PlaceKnob(keyboardAxes_);
}

glm::vec2 Joystick::BaseCenter() const {
  auto* r = gameObject()->GetComponent<RectWidget>();
  return r ? r->ScreenRect().center() : glm::vec2(0.f);
}

float Joystick::Radius() const {
  auto* r = gameObject()->GetComponent<RectWidget>();
  return r ? r->ScreenRect().size().x * 0.5f * handleRange : 0.f;
}

glm::vec2 Joystick::ScreenPointFor(glm::vec2 axes) const {
  return BaseCenter() + glm::vec2(axes.x, -axes.y) * Radius();
}

// With radius 100 and a finger 50 right of and 120 above the centre, d is (0.5, 1.2) after the
// flip, and its length of 1.3 scales it to about (0.38, 0.92).
void Joystick::Follow(glm::vec2 pos) {
  float radius = Radius();
  glm::vec2 d = radius > 0 ? (pos - BaseCenter()) / radius : glm::vec2(0.f);
  d.y = -d.y;
  float len = glm::length(d);
  if (len > 1.f) d /= len;
  if (len < deadZone) d = glm::vec2(0.f);
  pointerAxes_ = d;
  PlaceKnob(d);
}

void Joystick::PlaceKnob(glm::vec2 axes) {
  if (!knob) return;
  // Radius() is in screen pixels, the knob's offsets in reference pixels.
  glm::vec2 size = knob->offsetMax - knob->offsetMin;
  knob->SetBox({0.5f, 0.5f}, glm::vec2(axes.x, -axes.y) * Radius() / knob->Scale(), size);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
  if (pointerId_ >= 0) return;
  pointerId_ = e.pointerId;
  Follow(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (e.pointerId == pointerId_) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  pointerId_ = -1;
  pointerAxes_ = glm::vec2(0.f);
  PlaceKnob(keyboardAxes_);
}

}  // namespace engine::ui
