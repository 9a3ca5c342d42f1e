/*
 * Start loads the volumes into the sliders, passes them to the audio and only then adds the
 * listeners; Save reads the sliders back into the preferences.
 */
#include "ui/SettingsManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace game {

void SettingsManager::Start() {
  auto& prefs = engine::Prefs();
  // Set without notifying, as loading is not a change by the player.
  if (musicSlider) musicSlider->SetValueWithoutNotify(prefs.GetFloat("MusicVolume", 1.f));
  if (sfxSlider) sfxSlider->SetValueWithoutNotify(prefs.GetFloat("SFXVolume", 1.f));
  if (volume) {
    // A channel without a slider is left as it is, even if a volume is stored for it.
    if (musicSlider) volume->SetMusicVolume(musicSlider->value());
    if (sfxSlider) volume->SetSFXVolume(sfxSlider->value());
  }
  if (musicSlider)
    musicSlider->onValueChanged.AddListener([this](float v) {
      if (volume) volume->SetMusicVolume(v);
    });
  if (sfxSlider)
    sfxSlider->onValueChanged.AddListener([this](float v) {
      if (volume) volume->SetSFXVolume(v);
    });
  if (saveButton) saveButton->onClick.AddListener([this] { Save(); });
}

void SettingsManager::Save() {
  auto& prefs = engine::Prefs();
  if (musicSlider) prefs.SetFloat("MusicVolume", musicSlider->value());
  if (sfxSlider) prefs.SetFloat("SFXVolume", sfxSlider->value());
  prefs.Flush();
  engine::log::Info("Settings saved!");
}

}  // namespace game
