/*
 * ShowInteract arms the control, pointer events set or clear `isPressed`, and Update advances the
 * hold and finishes it.
 */
#include "ui/HoldButton.h"

#include "engine/core/GameObject.h"

namespace game {

void HoldButton::ShowInteract(float time, std::function<void()> done) {
  reach = time;
  onDone = std::move(done);
  isPressed = false;
  isDone = false;
  progress = 0.f;
  gameObject()->SetActive(true);
}

void HoldButton::OnPointerUp(const engine::ui::PointerEventData&) {
  isPressed = false;
  SetRing(0.f);
  progress = 0.f;
}

void HoldButton::Update() {
  if (!isPressed) return;
  // The frame that fills the ring does not finish the hold: with `reach` 0.5 and frames of 0.2 s,
  // progress goes 0.2, 0.4, 0.6 and `onDone` runs on the fourth.
  if (progress < reach) {
    progress += time().deltaTime;
    SetRing(reach > 0 ? progress / reach : 1.f);
    return;
  }
  if (isDone) return;
  isDone = true;
  if (onDone) {
    auto done = onDone;  // the callback may hand this control a new one
    done();
  }
  SetRing(0.f);
  gameObject()->SetActive(false);
}

}  // namespace game
