/*
 * Loads the look settings into the controls, applies and stores them on each change, and opens or
 * closes the panel with the clock and HUD ads in step. Start must finish loading before Apply may
 * act, which `loading_` guards.
 */
#include "ui/SettingsPanel.h"

#include "engine/prefs/PrefStore.h"

#include <algorithm>
#include <cmath>

namespace game {

void SettingsPanel::Start() {
  auto& prefs = engine::Prefs();
  float sens = prefs.GetFloat(kLookSensitivityKey, kDefaultSensitivity);
  // Tested before the clamp, which would let a NaN through.
  if (!std::isfinite(sens)) sens = kDefaultSensitivity;
  sens = std::clamp(sens, kMinSensitivity, kMaxSensitivity);
  loading_ = true;
  if (lookSlider) {
    lookSlider->SetValueWithoutNotify(SliderFor(sens));
    lookSlider->onValueChanged.AddListener([this](float) { Apply(true); });
  }
  if (invertYToggle) {
    invertYToggle->SetUi(prefs.GetInt(kInvertYKey, 0) == 1);
    invertYToggle->onEvent.AddListener([this] { Apply(true); });
    invertYToggle->offEvent.AddListener([this] { Apply(true); });
  }
  loading_ = false;
  // Passes the loaded value directly: Apply would recompute it from the slider position.
  if (applyLook) applyLook(sens, invertYToggle && invertYToggle->IsOn());
}

void SettingsPanel::Apply(bool save) {
  if (loading_) return;
  float sens = lookSlider ? SensitivityFor(lookSlider->value()) : kDefaultSensitivity;
  bool invert = invertYToggle && invertYToggle->IsOn();
  if (applyLook) applyLook(sens, invert);
  if (!save) return;
  auto& prefs = engine::Prefs();
  prefs.SetFloat(kLookSensitivityKey, sens);
  prefs.SetInt(kInvertYKey, invert ? 1 : 0);
  prefs.Flush();
}

void SettingsPanel::Open() {
  // A repeated Open or Close does nothing, so each HideAds gets one matching UnHideAds.
  if (!panel || panel->activeSelf()) return;
  panel->SetActive(true);
  if (hud) hud->HideAds();
  if (setClock) setClock(0);
}

void SettingsPanel::Close() {
  if (!panel || !panel->activeSelf()) return;
  panel->SetActive(false);
  if (hud) hud->UnHideAds();
  if (setClock) setClock(1);
}

}  // namespace game
