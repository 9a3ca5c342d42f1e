#pragma once
// The desktop help on F1: a panel listing the keys, shown while the input system says so.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/ui/Ui.h"

namespace game {

class HelpOverlay : public engine::Component {
 public:
  engine::GameObject* panel = nullptr;   // scene
  engine::ui::Text* text = nullptr;      // scene: filled with the key list
  void Start() override {
    if (text) text->text = engine::input::KeyHelpText();
  }
  void LateUpdate() override {
    auto* input = engine::input::Input::current();
    bool show = input && input->helpVisible();
    if (panel && panel->activeSelf() != show) panel->SetActive(show);
  }
};

}  // namespace game
