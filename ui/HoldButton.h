#pragma once
// The hold-to-open control (UIManager.openButton): shown by ShowInteract with a time to hold
// and what to do when done; while pressed its ring (`fillImage`, owned by the UIManager) fills
// over `reach` seconds; once full it runs `onDone` once, empties the ring and hides itself.
// Letting go early empties the ring and the next press starts from 0.
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

#include <functional>

namespace game {

class HoldButton : public engine::Component, public engine::ui::IPointerHandler {
 public:
  float reach = 0.f;
  float progress = 0.f;
  bool isPressed = false;
  bool isDone = false;
  std::function<void()> onDone;
  float timeEnd = 0.f;
  engine::ui::Image* fillImage = nullptr;  // the progress ring; not owned

  void ShowInteract(float time, std::function<void()> done);

  unsigned HandledPointerEvents() const override { return engine::ui::kPointerDown | engine::ui::kPointerUp; }
  void OnPointerDown(const engine::ui::PointerEventData&) override { isPressed = true; }
  void OnPointerUp(const engine::ui::PointerEventData&) override;
  void Update() override;

 private:
  void SetRing(float v) {
    if (fillImage) fillImage->fillAmount = v;
  }
};

}  // namespace game
