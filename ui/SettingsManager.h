#pragma once
// The settings panel: when the scene starts, the two volume sliders take the stored
// "MusicVolume" and "SFXVolume" (default 1) and the audio is set from them; moving a slider
// changes the audio at once but stores nothing; the save button stores both, flushes and logs
// "Settings saved!". Missing sliders, button or sink leave their part out quietly.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/Links.h"

namespace game {

class SettingsManager : public engine::Component {
 public:
  engine::ui::Slider* musicSlider = nullptr;
  engine::ui::Slider* sfxSlider = nullptr;
  engine::ui::Button* saveButton = nullptr;
  engine::Link<IVolumeSink> volume{this, "volume"};  // the AudioManager; not owned

  void Start() override;
  void Save();
};

}  // namespace game
