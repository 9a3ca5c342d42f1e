#pragma once
// The earn animation beside a balance label: "+" and the amount pop up, and when the animation
// has run its course the callback runs (the label shows the new balance then) and the object
// hides. Starting it again while it runs restarts it with the new amount.
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

#include <functional>

namespace game {

class AnimMoney : public engine::Component {
 public:
  engine::ui::Text* mText = nullptr;
  std::function<void()> act;
  float duration = 1.0f;  // length of the pop-up animation, seconds

  void PlayAnim(float m, std::function<void()> act);
  void OnDone();
  void OnEnable() override;
};

}  // namespace game
