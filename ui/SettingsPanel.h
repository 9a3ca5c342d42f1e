#pragma once
// The settings panel of the gameplay HUD: opened by its button, it stops the clock while open
// (a modal panel) and hides the crosshair. It holds the volume sliders (SettingsManager), the
// effects and music switches, and the look settings a desktop and a phone player expect:
// sensitivity and inverted vertical look, saved under keys of our own at once.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Slider.h"
#include "game/Links.h"
#include "ui/Switch.h"

#include <functional>

namespace game {

class SettingsPanel : public engine::Component {
 public:
  // Our own keys: the "uc." prefix keeps them apart from the game's saved keys.
  static constexpr const char* kLookSensitivityKey = "uc.settings.lookSensitivity";
  static constexpr const char* kInvertYKey = "uc.settings.invertY";
  static constexpr float kMinSensitivity = 2.f, kMaxSensitivity = 30.f, kDefaultSensitivity = 10.f;

  engine::GameObject* panel = nullptr;
  engine::ui::Slider* lookSlider = nullptr;
  Switch* invertYToggle = nullptr;
  engine::Link<IHudAds> hud{this, "hud"};
  // Applies the look settings to the view (sensitivity in degrees per pixel per second, invert Y).
  std::function<void(float sensitivity, bool invertY)> applyLook;
  // Stops (0) and restarts (1) the clock while the panel is open.
  std::function<void(float multiplier)> setClock;

  void Start() override;
  void Open();
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }

  static float SensitivityFor(float slider) { return kMinSensitivity + slider * (kMaxSensitivity - kMinSensitivity); }
  static float SliderFor(float sensitivity) {
    return (sensitivity - kMinSensitivity) / (kMaxSensitivity - kMinSensitivity);
  }

 private:
  void Apply(bool save);
  bool loading_ = false;
};

}  // namespace game
