/*
 * Checks AudioManager through the recorded plays, the live voices and the state of its sources.
 * The first test builds two scenes of its own to show that one manager survives a scene change.
 * The others use a fixture whose Start builds a single scene with chosen effects and runs one
 * frame, so BG1 is already playing and is the first entry in the record when the test body begins.
 */
#include "audio/AudioManager.h"

#include "audio/AudioTestScene.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using game::AudioManager;
using testing_support::AudioWorld;
using testing_support::StandIn;

TEST(AudioManager, PlaysBG1AtStartAndASecondOneInALaterSceneDestroysItself) {
  AudioWorld w;
  // Built by hand because AudioWorld::Run registers just one scene and this test needs two.
  // Storing it in w.rt keeps w.Step and the teardown working.
  w.rt = std::make_unique<engine::Runtime>(1);
  w.rt->AddSystem(&w.audio);
  // Both scenes share this builder, so loading the second one creates a second AudioManager while
  // the first is still alive.
  auto build = [&](engine::Scene& s) { game::AssignSounds(*s.CreateObject("AudioManager")->AddComponent<AudioManager>(), w.bank); };
  w.rt->RegisterScene("menu", build);
  w.rt->RegisterScene("game", build);
  w.rt->LoadScene("menu");
  AudioManager* first = AudioManager::Instance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(w.rec().CountOf("BG1"), 0) << "the music starts with the scene, not before";
  w.Step();
  EXPECT_EQ(w.rec().CountOf("BG1"), 1);
  EXPECT_TRUE(w.rec().played().back().loop);
  // The manager's object has moved out of the scene that created it into the persistent one, which
  // is how it outlives the load of "game".
  EXPECT_EQ(first->gameObject()->scene(), &w.rt->persistentScene());
  EXPECT_NE(w.rt->persistentScene().Find("AudioManager"), nullptr);

  w.rt->LoadScene("game");
  // One second is well short of BG1's 10, so the single live voice below is still the first play.
  w.Step(1);
  EXPECT_EQ(AudioManager::Instance, first);
  EXPECT_EQ(w.rt->activeScene()->name(), "game");
  EXPECT_EQ(w.rt->activeScene()->Find("AudioManager"), nullptr) << "the second destroyed its object";
  EXPECT_TRUE(first->musicSounds[0].source->isPlaying());
  EXPECT_EQ(w.rec().CountOf("BG1"), 1) << "the first keeps playing, nothing restarted it";
  EXPECT_EQ(w.rec().liveVoices(), 1u);
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // A negative storedSfx leaves the preference unset. A stored value has to be written before the
  // scene is built, as the manager takes its level from there at start-up. The build callback
  // borrows sfx and moves it out, so the scene must not be loaded a second time.
  void Start(std::vector<AudioManager::Sound> sfx, float storedSfx = -1) {
    if (storedSfx >= 0) w.store->SetFloat("SFXVolume", storedSfx);
    w.Run([&](engine::Scene& s) {
      auto* m = s.CreateObject("AudioManager")->AddComponent<AudioManager>();
      m->musicSounds = {{"BG1", w.bank.Get("BG1"), 0.5f, true}};
      m->sfxSounds = std::move(sfx);
    });
    am = AudioManager::Instance;
    w.Step();
  }
  AudioWorld w;
  AudioManager* am = nullptr;
};

TEST_F(AudioManagerTest, VolumesMultiplyTheSoundsOwnLevelAndReachPlayingSources) {
  Start({{"hit", w.bank.Get("dunk"), 0.8f, false}}, 0.5f);
  EXPECT_FLOAT_EQ(am->sfxVolume, 0.5f);
  EXPECT_FLOAT_EQ(am->musicVolume, 1.f);
  am->PlaySFX("hit");
  // The sound's own 0.8 times the stored 0.5 gives 0.4. A task clip has no level of its own, so it
  // plays at the plain 0.5.
  EXPECT_FLOAT_EQ(w.rec().played().back().volume, 0.4f);
  am->PlayTaskAudio(w.bank.Get("door"));
  EXPECT_FLOAT_EQ(w.rec().played().back().volume, 0.5f);
  const auto musicVoice = w.rec().played()[0].voice;
  EXPECT_FLOAT_EQ(w.rec().VolumeOf(musicVoice), 0.5f) << "BG1 at its own 0.5 times 1";

  game::IVolumeSink* sink = am;  // the settings screen's sliders
  sink->SetMusicVolume(0.25f);
  // 0.5 times 0.25 is 0.125, read from the voice that was already playing: a change reaches it
  // without a restart.
  EXPECT_FLOAT_EQ(w.rec().VolumeOf(musicVoice), 0.125f);
  sink->SetSFXVolume(1.f);
  EXPECT_FLOAT_EQ(am->sfxSounds[0].source->volume(), 0.8f);
  EXPECT_FLOAT_EQ(am->taskAudioSource->volume(), 1.f);
  EXPECT_FLOAT_EQ(w.store->GetFloat("MusicVolume", -1), -1) << "the sliders' values are saved by the settings screen";

  engine::log::EnableCapture(true);
  // Both bad values are reported, one log line each, but handled differently: NaN is dropped and 3
  // becomes 1.
  sink->SetSFXVolume(std::nanf(""));
  sink->SetMusicVolume(3.f);
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_FLOAT_EQ(am->sfxVolume, 1.f) << "not a number keeps the old level";
  EXPECT_FLOAT_EQ(am->musicVolume, 1.f) << "out of range is clamped";
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(AudioManagerTest, NamesFindTheFirstSoundOnlyAndUnknownNamesDoNothing) {
  Start({{"hit", w.bank.Get("dunk"), 1, false}, {"hit", w.bank.Get("door"), 1, false}, {"tick", w.bank.Get("click"), 1, false}});
  w.rec().ClearRecord();
  engine::log::EnableCapture(true);
  // Two sounds share this name and the first one wins, so both calls play "dunk" and "door" is
  // never heard. Names are case-sensitive, so "Hit" below finds nothing.
  am->PlaySFX("hit");
  am->PlaySFX("hit");
  am->PlaySFX("nope");
  am->PlaySFX("Hit");
  am->PlayMusic("hit");  // the effects' names are not music
  am->StopSFX("nope");
  EXPECT_TRUE(engine::log::TakeCaptured().empty()) << "an unknown name reports nothing";
  engine::log::EnableCapture(false);
  EXPECT_EQ(w.rec().CountOf("dunk"), 2);
  EXPECT_EQ(w.rec().played().size(), 2u);

  am->PlaySFXIfNotPlaying("tick");
  am->PlaySFXIfNotPlaying("tick");
  EXPECT_EQ(w.rec().CountOf("click"), 1);
  // The clip lasts half a second, so 0.6 seconds are enough for it to end and free the source.
  w.Step(0.6);
  am->PlaySFXIfNotPlaying("tick");
  EXPECT_EQ(w.rec().CountOf("click"), 2) << "once it ended it plays again";
  am->StopSFX("tick");
  EXPECT_FALSE(am->sfxSounds[2].source->isPlaying());

  EXPECT_TRUE(am->musicSounds[0].source->isPlaying());
  am->StopMusic("BG1");
  EXPECT_FALSE(am->musicSounds[0].source->isPlaying());
  am->PlayMusic("BG1");
  EXPECT_TRUE(am->musicSounds[0].source->isPlaying());
}

TEST_F(AudioManagerTest, TheTaskChannelPlaysOneClipAtATime) {
  Start({});
  // Two seconds long and with no frame run between the plays, so taskA could not have ended by
  // itself: two live voices mean that taskB cut it off.
  auto a = StandIn("taskA", 2), b = StandIn("taskB", 2);
  am->PlayTaskAudio(a);
  am->PlayTaskAudio(b);
  EXPECT_EQ(w.rec().liveVoices(), 2u) << "BG1 and the second task clip";
  EXPECT_EQ(w.rec().played().back().clip, "taskB");
  EXPECT_FALSE(w.rec().played().back().loop);
  am->PlayTaskAudio(nullptr);
  EXPECT_TRUE(am->taskAudioSource->isPlaying()) << "no clip changes nothing";
  am->StopTaskAudio();
  EXPECT_FALSE(am->taskAudioSource->isPlaying());
  // Stopping an idle channel must be harmless.
  am->StopTaskAudio();
}

}  // namespace
