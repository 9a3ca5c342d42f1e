/*
 * Runs the small state machine behind targeting and holding. On() and Off() bracket the time an
 * object is targeted; within it OnDown arms a hold, Update fills the ring and fires Interact, and
 * OnUp or Off cancels. Taps skip the ring and go through OnClick.
 */
#include "game/prison/Interactable.h"

#include "ui/UIManager.h"

namespace game {

void Interactable::Start() {
  progress = 0;
  isOn = isPressed = isDone = false;
  Init();
}

void Interactable::SetFill(float v) {
  if (UIManager::instance && UIManager::instance->fillImage) UIManager::instance->fillImage->fillAmount = v;
}

void Interactable::SetEnable(bool on) {
  if (col) col->SetEnabled(on);
}

void Interactable::ShowForLesson() {
  gameObject()->SetActive(true);
  outline = true;
}

void Interactable::On() {
  if (isOn) return;
  isOn = true;
  ShowOutLine();
}

void Interactable::Off() {
  if (!isOn) return;
  if (isHold) SetFill(0);
  isOn = isPressed = false;
  outline = false;
}

void Interactable::OnDown() {
  if (!isOn) {
    isPressed = false;
    return;
  }
  progress = 0;
  isPressed = true;
  isDone = false;
  SetFill(0);
}

void Interactable::OnClick() {
  if (isOn && !isHold) Interact();
}

void Interactable::OnUp() {
  if (!isHold || !isOn) return;
  SetFill(0);
  isPressed = isDone = false;
  progress = 0;
}

void Interactable::Update() {
  if (!isHold || !isPressed) return;
  // The use fires on the frame after the ring is full: with timeHold 1 and frames of 0.25 s, four
  // frames fill it and the fifth calls Interact. isDone then blocks a repeat until a new press.
  if (progress < timeHold) {
    progress += time().deltaTime;
    SetFill(progress / timeHold);
  } else if (!isDone) {
    isDone = true;
    Interact();
    SetFill(0);
  }
}

}  // namespace game
