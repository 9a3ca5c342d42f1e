/*
 * Turns a change of state into a timed slide: SetStateAndStartAnimation records where the slider
 * is and where it must go, then Update moves it until the duration is spent. SetState jumps
 * straight to the end position, stopping a slide in progress and running no callbacks.
 */
#include "ui/ToggleSwitch.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace game {

float EaseInOutCurve::Evaluate(float t) const {
  float span = timeEnd - timeStart;
  if (span <= 0 || t <= timeStart) return valueStart;
  if (t >= timeEnd) return valueEnd;
  float u = (t - timeStart) / span;
  // With the default keys, t = 0.25 gives 0.0625 * 2.5 = 0.15625, so the slide starts slower than
  // a straight line.
  return valueStart + (valueEnd - valueStart) * (u * u * (3.f - 2.f * u));
}

void ToggleSwitch::OnCreate() {
  if (!_slider) {
    engine::log::Warn("No slider found!");
    return;
  }
  _slider->interactable = false;
  _slider->colors.disabledColor = glm::vec4(1.f);
  _slider->transition = engine::ui::Transition::None;
}

void ToggleSwitch::SetSlider(float v) {
  sliderValue = v;
  if (_slider) _slider->SetValue(v);
}

void ToggleSwitch::SetStateAndStartAnimation(bool state) {
  _previousValue = CurrentValue;
  CurrentValue = state;
  if (_previousValue != CurrentValue) {
    if (CurrentValue)
      onToggleOn.Invoke();
    else
      onToggleOff.Invoke();
  }
  animating_ = false;
  from_ = _slider ? _slider->value() : sliderValue;
  to_ = CurrentValue ? 1.f : 0.f;
  elapsed_ = 0.f;
  // Finishing here also keeps Update from dividing by a zero duration.
  if (animationDuration <= 0) {
    SetSlider(to_);
    return;
  }
  animating_ = true;
}

void ToggleSwitch::Update() {
  if (!animating_) return;
  elapsed_ += time().deltaTime;
  if (elapsed_ >= animationDuration) {
    SetSlider(to_);
    animating_ = false;
    return;
  }
  float t = std::clamp(slideEase.Evaluate(elapsed_ / animationDuration), 0.f, 1.f);
  SetSlider(from_ + t * (to_ - from_));
}

void ToggleSwitch::SetState(bool isOn) {
  CurrentValue = _previousValue = isOn;
  animating_ = false;
  SetSlider(isOn ? 1.f : 0.f);
}

}  // namespace game
