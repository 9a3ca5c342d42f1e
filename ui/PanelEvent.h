#pragma once
// A two-part HUD panel (a main part and an optional add-on part, e.g. the event countdown with
// its "add time" button). Each part slides in when its "On" state turns true and out when it
// turns false: shown, it moves from `slide` pixels off its place to its place; hidden, it moves
// back out and is deactivated when it gets there. A new state takes over from wherever the part
// is, so a quick show-hide-show never jumps. The states are what code sets and reads; the
// parts' places are the scene's, taken when the component is created.
//
// The parts belong to the scene; the slides are tweens owned by the part's object, so they die
// with it. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"

#include <glm/glm.hpp>

namespace game {

class PanelEvent : public engine::Component {
 public:
  engine::GameObject* panelMain = nullptr;
  engine::GameObject* panelAdd = nullptr;  // optional
  glm::vec2 mainSlide{0.f};  // where the main part waits out of sight, from its place (pixels)
  glm::vec2 addSlide{0.f};
  float duration = 0.3f;     // seconds of one slide

  void OnCreate() override;

  void ShowMain();
  void HideMain();
  void ShowAdd();
  void HideAdd();

  bool mainOn() const { return mainOn_; }
  bool addOn() const { return addOn_; }

 private:
  struct Part {
    engine::GameObject* obj = nullptr;
    glm::vec2 slide{0.f};
    glm::vec2 homeMin{0.f}, homeMax{0.f};
    float shown = 0;  // 0 out of sight, 1 in place
    engine::tween::TweenHandle tween;
  };
  void Take(Part& p, engine::GameObject* obj, glm::vec2 slide);
  void Slide(Part& p, bool on);
  static void Place(Part& p);
  bool mainOn_ = false;
  bool addOn_ = false;
  Part main_, add_;
};

}  // namespace game
