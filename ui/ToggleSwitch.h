#pragma once
// An animated toggle drawn with an engine slider: a click (or Toggle) flips it, runs
// `onToggleOn`/`onToggleOff` when the value changed, and slides the slider to 1 or 0 over
// `animationDuration` seconds along `slideEase`. The slider is only a picture here: it is made
// non-interactive when the toggle is created, without looking disabled.
#include "engine/core/Component.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Slider.h"

namespace game {

// A curve through two keys with flat tangents at both ends (a smooth start and stop).
struct EaseInOutCurve {
  float timeStart = 0.f, valueStart = 0.f, timeEnd = 1.f, valueEnd = 1.f;
  float Evaluate(float t) const;
};

class ToggleSwitch : public engine::Component, public engine::ui::IPointerHandler {
 public:
  float sliderValue = 0.f;
  bool CurrentValue = false;
  bool _previousValue = false;
  engine::ui::Slider* _slider = nullptr;
  float animationDuration = 0.5f;
  EaseInOutCurve slideEase;
  engine::ui::Callbacks<> onToggleOn;
  engine::ui::Callbacks<> onToggleOff;

  void OnCreate() override;
  void Update() override;

  void Toggle() { SetStateAndStartAnimation(!CurrentValue); }
  void ToggleByGroupManager(bool v) { SetStateAndStartAnimation(v); }
  void SetStateAndStartAnimation(bool state);
  void SetState(bool isOn);
  bool animating() const { return animating_; }

  unsigned HandledPointerEvents() const override { return engine::ui::kPointerClick; }
  void OnPointerClick(const engine::ui::PointerEventData&) override { Toggle(); }

 private:
  void SetSlider(float v);
  bool animating_ = false;
  float elapsed_ = 0.f, from_ = 0.f, to_ = 0.f;
};

}  // namespace game
