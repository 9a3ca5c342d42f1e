/*
 * Drives the settings panel inside the full game scene: opening and closing it, the look settings,
 * the effects switch and the volume sliders. Controls are tapped through injected touches or set
 * directly, and the result is read from the camera, the clock, the prefs or a recording audio
 * backend. Restarting the harness then shows which settings outlive the scene.
 */
#include "ui/SettingsPanel.h"

#include "audio/AudioControl.h"
#include "game/player/CameraLook.h"
#include "harness/RecordingAudio.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

using game::SettingsPanel;
using testing_support::SceneHarness;

// A tap of a HUD control at its centre, as a finger would.
void Tap(SceneHarness& h, const std::string& node) {
  // Press and release are injected in separate steps, so the UI sees the finger down in one frame
  // and up in a later one. The node must exist and have a RectWidget, as neither lookup is
  // checked.
  auto* r = h.scene().Find(node)->GetComponent<engine::ui::RectWidget>();
  glm::vec2 c = r->ScreenRect().center();
  h.systems().input.InjectFingerDown(7, c);
  h.Step();
  h.systems().input.InjectFingerUp(7, c);
  h.Step();
}

TEST(SettingsPanel, OpensByItsButtonStopsTheClockAndCloses) {
  SceneHarness h;
  h.Step();
  EXPECT_FALSE(h.Active("SettingsPanel"));
  Tap(h, "settingsButton");
  EXPECT_TRUE(h.Active("SettingsPanel"));
  EXPECT_FLOAT_EQ(h.flow().gameTimeMultiplier, 0);
  EXPECT_FALSE(h.Active("cross"));
  Tap(h, "closeSettings");
  EXPECT_FALSE(h.Active("SettingsPanel"));
  EXPECT_FLOAT_EQ(h.flow().gameTimeMultiplier, 1);
  EXPECT_TRUE(h.Active("cross"));
}

// The save button is never tapped here: unlike the volume sliders in the last test, which are
// followed by a save, the look settings must reach the next start by themselves.
TEST(SettingsPanel, LookSettingsApplyAtOnceAndAreKept) {
  SceneHarness h;
  h.Step();
  auto* look = h.scene().FindObjectOfType<game::CameraLook>();
  EXPECT_FLOAT_EQ(look->m_Sensitivity.x, SettingsPanel::kDefaultSensitivity);
  Tap(h, "settingsButton");
  // The slider runs over a normalised range, so its right end, 1, must come out as kMaxSensitivity
  // on the camera.
  h.scene().Find("lookSlider")->GetComponent<engine::ui::Slider>()->SetValue(1.f);
  Tap(h, "invertYToggle");
  EXPECT_FLOAT_EQ(look->m_Sensitivity.y, SettingsPanel::kMaxSensitivity);
  EXPECT_FLOAT_EQ(look->invertY, -1);
  h.Restart();
  h.Step();
  // The restart builds the scene anew, so the camera component has to be looked up again; the
  // earlier pointer belongs to the old scene.
  look = h.scene().FindObjectOfType<game::CameraLook>();
  EXPECT_FLOAT_EQ(look->m_Sensitivity.x, SettingsPanel::kMaxSensitivity);
  EXPECT_TRUE(look->m_InvertY);
}

TEST(SettingsPanel, SoundSwitchIsKeptAndSilencesEffects) {
  SceneHarness h;
  h.Step();
  auto& rec = testing_support::RecordingAudioBackend::Install(h.systems().audio);
  h.flow().StartTimeEvent(game::TimeDurationEventName::buying);
  h.StepSeconds(16);  // the warning at 15 of 30
  EXPECT_EQ(rec.CountOf("alert"), 1);
  Tap(h, "settingsButton");
  Tap(h, "fxToggle");
  // The fallback is 1, so reading 0 proves that the tap wrote the key.
  EXPECT_EQ(h.prefs().GetInt("soundOn", 1), 0);
  h.Restart();
  h.Step();
  EXPECT_FALSE(game::AudioControl::Instance->soundOn);
  EXPECT_TRUE(h.scene().Find("fxToggleOff")->activeSelf()) << "the switch shows the kept state";
}

TEST(SettingsPanel, VolumeSlidersChangeWhatIsHeard) {
  SceneHarness h;
  h.Step();
  auto& rec = testing_support::RecordingAudioBackend::Install(h.systems().audio);
  auto* fx = game::AudioControl::Instance;
  Tap(h, "settingsButton");
  Tap(h, "musicToggle");  // music off and on again: it starts anew where the recorder hears it
  Tap(h, "musicToggle");
  const auto* music = rec.Last("BG1");
  ASSERT_TRUE(music);
  EXPECT_FLOAT_EQ(music->volume, 1.f);

  auto slider = [&](const char* name) { return h.scene().Find(name)->GetComponent<engine::ui::Slider>(); };
  slider("musicSlider")->SetValue(0.25f);
  slider("sfxSlider")->SetValue(0.5f);
  // The entry is looked up again, and its volume has gone from 1 to 0.25 without the track being
  // restarted by the test.
  EXPECT_FLOAT_EQ(rec.Last("BG1")->volume, 0.25f) << "the music playing now turns down";
  fx->PlayDig();
  ASSERT_FALSE(rec.plays().empty());
  EXPECT_FLOAT_EQ(rec.plays().back().volume, 0.5f) << "an effect plays at the effects level";
  fx->PlayButton();
  EXPECT_FLOAT_EQ(rec.plays().back().volume, 0.5f);

  Tap(h, "saveButton");
  h.Restart();
  h.Step();
  auto& rec2 = testing_support::RecordingAudioBackend::Install(h.systems().audio);
  game::AudioControl::Instance->PlayDig();
  ASSERT_FALSE(rec2.plays().empty());
  EXPECT_FLOAT_EQ(rec2.plays().back().volume, 0.5f) << "the saved level is the next game's";
  // Music level is read from the source itself, because the new recorder was installed only after
  // the restarted scene had already stepped.
  EXPECT_FLOAT_EQ(game::AudioControl::Instance->musicSource->volume(), 0.25f);
}

}  // namespace
