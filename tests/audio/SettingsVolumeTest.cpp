// The settings screen's sliders drive AudioManager's levels: the stored values when the screen
// starts, then every move at once.
#include "audio/AudioManager.h"
#include "audio/AudioTestScene.h"
#include "engine/ui/Slider.h"
#include "ui/SettingsManager.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsVolume, StoredAndMovedSliderValuesReachTheSounds) {
  testing_support::AudioWorld w;
  // Stored before the scene is built, so the settings screen finds both levels when it starts.
  w.store->SetFloat("MusicVolume", 0.3f);
  w.store->SetFloat("SFXVolume", 0.6f);
  engine::ui::Slider *music = nullptr, *sfx = nullptr;
  w.Run([&](engine::Scene& s) {
    auto* am = s.CreateObject("AudioManager")->AddComponent<game::AudioManager>();
    game::AssignSounds(*am, w.bank);
    // The sound's own volume is a factor on top of the SFX level, so the click checked below plays
    // at 0.2 * 0.5 = 0.1.
    am->sfxSounds[0].volume = 0.5f;
    music = s.CreateObject("MusicSlider")->AddComponent<engine::ui::Slider>();
    sfx = s.CreateObject("SfxSlider")->AddComponent<engine::ui::Slider>();
    auto* settings = s.CreateObject("Settings")->AddComponent<game::SettingsManager>();
    settings->musicSlider = music;
    settings->sfxSlider = sfx;
    settings->volume = am;
  });
  w.Step();
  auto* am = game::AudioManager::Instance;
  EXPECT_FLOAT_EQ(am->musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(am->sfxVolume, 0.6f);
  EXPECT_FLOAT_EQ(w.rec().played().back().volume, 0.3f) << "BG1 started at the stored level";

  sfx->SetValue(0.2f);
  am->PlaySFX("click");
  EXPECT_FLOAT_EQ(w.rec().played().back().volume, 0.1f);
  music->SetValue(1.f);
  // Read from the source itself, since the slider has to reach music that has already started and
  // not just the manager's field.
  EXPECT_FLOAT_EQ(am->musicSounds[0].source->volume(), 1.f);
  // The -1 default would show up if the key were gone.
  EXPECT_FLOAT_EQ(w.store->GetFloat("SFXVolume", -1), 0.6f) << "moving is not saving";
}

}  // namespace
