#pragma once
// The catch popups and the red flash over the whole screen, driven by scene bindings only.
// Catch flashes the mask in (0.5 s) and out (1 s) and leaves it active and clear; a new Catch
// restarts the flash. The flash belongs to the mask's object and dies with it. Every pointer is
// the scene's; a missing one is skipped.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Ui.h"

namespace game {

class TungTungUI : public engine::Component {
 public:
  engine::ui::Image* redMask = nullptr;     // scene: full-screen, takes no touches
  engine::GameObject* popupRevive = nullptr;  // scene
  engine::GameObject* popupEnd = nullptr;     // scene
  engine::GameObject* popupTut = nullptr;     // scene

  static constexpr float kFadeIn = 0.5f;
  static constexpr float kFadeOut = 1.f;

  void Tut();
  void HideTut();
  void Catch();
  void EndCatch();
  void End();
  void OffAll();

 private:
  engine::tween::TweenHandle flash_;
};

}  // namespace game
