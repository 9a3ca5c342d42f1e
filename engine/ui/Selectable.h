#pragma once
// The shared part of the interactive controls (Button, Slider): whether it takes input and the
// colour it shows for its state. The tint is a value the renderer may multiply into
// `targetGraphic`; the control never writes the image's own colour, so a scene's colours stay.
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

enum class Transition { None, ColorTint };

struct ColorBlock {
  glm::vec4 normalColor{1.f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Image* targetGraphic = nullptr;

  bool IsInteractable() const { return interactable; }
  bool isPressed() const { return pressed_ && over_; }
  // The colour for the present state (normal when the transition is off).
  glm::vec4 TintColor() const {
    if (transition == Transition::None) return glm::vec4(1.f);
    if (!interactable) return colors.disabledColor;
    return isPressed() ? colors.pressedColor : colors.normalColor;
  }

 protected:
  void OnDisable() override { pressed_ = over_ = false; }
  bool pressed_ = false;
  bool over_ = false;
};

}  // namespace engine::ui
