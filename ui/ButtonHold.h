#pragma once
// A button that keeps firing while held: the dig, second dig and break buttons and the jetpack.
// `onHold` runs every frame (in Update) once the button has been held `holdThreshold` seconds,
// starting on the frame the threshold is reached; `onHoldEnd` runs on release and when the
// finger slides off. A focus change drops the hold silently, as does UnHold, and so does
// hiding the button mid-hold (its release can no longer reach it, and while a scene is torn
// down the listeners may be gone): whoever hides a held button ends what the hold started.
// The ordinary click still fires on release over the button.
#include "engine/ui/Button.h"
#include "engine/ui/Callbacks.h"

namespace game {

class ButtonHold : public engine::ui::Button {
 public:
  engine::ui::Callbacks<> onHold;
  engine::ui::Callbacks<> onHoldEnd;
  bool isHolding = false;
  float holdTime = 0.f;
  float holdThreshold = 0.1f;

  void OnPointerDown(const engine::ui::PointerEventData& e) override;
  void OnPointerUp(const engine::ui::PointerEventData& e) override;
  void OnPointerExit(const engine::ui::PointerEventData& e) override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnDisable() override;
  void UnHold() { isHolding = false; }
};

}  // namespace game
