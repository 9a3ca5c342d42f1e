#pragma once
// A two-state switch with on and off images (the effects and music switches). Writing IsOn
// shows the state and then runs `onEvent` or `offEvent`, even when the state did not change;
// a press flips it. SetUi only shows a state, with no callbacks.
#include "engine/core/Component.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

namespace game {

class Switch : public engine::Component, public engine::ui::IPointerHandler {
 public:
  bool _isOn = false;
  engine::ui::Image* onImg = nullptr;  // each image optional
  engine::ui::Image* offImg = nullptr;
  engine::ui::Image* onImg2 = nullptr;
  engine::ui::Image* offImg2 = nullptr;
  engine::ui::Callbacks<> onEvent;
  engine::ui::Callbacks<> offEvent;

  bool IsOn() const { return _isOn; }
  void IsOn(bool v);
  void SetUi(bool i);

  unsigned HandledPointerEvents() const override { return engine::ui::kPointerDown; }
  void OnPointerDown(const engine::ui::PointerEventData&) override { IsOn(!IsOn()); }
};

}  // namespace game
