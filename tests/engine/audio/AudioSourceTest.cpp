/*
 * Exercises AudioSource components against the NullBackend, which makes no sound but records each
 * start with its volume, loop flag and time, and works out from the clip's length when a voice
 * ends. Frames of 1/60 s move its clock, so nothing waits in real time. A source has one main
 * voice, which Play restarts, and one-shots that overlap it; volume, mute and Stop act on all of
 * them.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::audio::AudioSource;
using engine::audio::AudioSystem;
using engine::audio::ClipPtr;
using engine::audio::MakeClip;
using engine::audio::NullBackend;

ClipPtr Tone(const char* name, double seconds) {
  // One channel, so the sample count is the length times the rate. The level is constant because
  // these tests look at length and volume, not at the wave.
  return MakeClip(name, std::vector<float>(size_t(seconds * engine::audio::kSampleRate), 0.1f));
}

// A headless run with one speaker object, stepped at 1/60 s.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.AddSystem(&audio);
    rt.RegisterScene("s", [this](engine::Scene& s) {
      speaker = s.CreateObject("speaker");
      src = speaker->AddComponent<AudioSource>();
    });
    rt.LoadScene("s");
  }
  void StepSeconds(double s) {
    // Rounded, not truncated, so a product that lands just under a whole number does not lose a
    // frame.
    for (int i = 0; i < int(std::lround(s * 60)); ++i) rt.Frame(1.f / 60);
  }
  NullBackend& rec() { return *audio.recorder(); }

  // Declared before the runtime, so it is destroyed after it: the runtime was given its address
  // and the scene's sources still use it.
  AudioSystem audio{true};
  engine::Runtime rt;
  engine::GameObject* speaker = nullptr;
  AudioSource* src = nullptr;
  ClipPtr beep = Tone("beep", 0.5);
};

TEST_F(AudioSourceTest, PlayIsRecordedAndEndsAfterTheClipsLength) {
  ASSERT_TRUE(audio.silent());
  StepSeconds(1);
  src->clip = beep;
  src->Play();
  ASSERT_EQ(rec().played().size(), 1u);
  EXPECT_EQ(rec().played()[0].clip, "beep");
  EXPECT_FLOAT_EQ(rec().played()[0].volume, 1.f);
  EXPECT_FALSE(rec().played()[0].loop);
  EXPECT_NEAR(rec().played()[0].time, 1.0, 1e-6);
  StepSeconds(0.4);
  EXPECT_TRUE(src->isPlaying());
  // Together with the 0.4 s above this makes 0.6 s, past the end of the 0.5 s clip.
  StepSeconds(0.2);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(rec().liveVoices(), 0u) << "ended voices are forgotten each frame";
}

TEST_F(AudioSourceTest, PlayRestartsTheSourcesVoiceAndALoopRunsUntilStopped) {
  src->clip = beep;
  src->loop = true;
  src->Play();
  src->Play();
  EXPECT_EQ(rec().CountOf("beep"), 2);
  EXPECT_EQ(rec().liveVoices(), 1u) << "the second Play replaced the first";
  EXPECT_TRUE(rec().played().back().loop);
  // Six times the clip's length, so a voice that did not loop would be long gone.
  StepSeconds(3);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(rec().liveVoices(), 0u);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainVoiceStopSilencesAll) {
  src->clip = Tone("music", 5);
  src->Play();
  src->PlayOneShot(beep);
  StepSeconds(0.25);
  src->PlayOneShot(beep, 0.5f);
  EXPECT_EQ(rec().liveVoices(), 3u);
  EXPECT_FLOAT_EQ(rec().played().back().volume, 0.5f);
  src->Play();  // restarting the main voice leaves the one-shots alone
  EXPECT_EQ(rec().liveVoices(), 3u);
  // The first beep is now 0.25 + 0.35 = 0.6 s old and over, while the second is only 0.35 s old.
  // With the restarted music that leaves two voices.
  StepSeconds(0.35);
  EXPECT_EQ(rec().liveVoices(), 2u) << "the first one-shot has ended";
  src->Stop();
  EXPECT_EQ(rec().liveVoices(), 0u);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachVoicesAlreadyPlaying) {
  src->clip = Tone("music", 5);
  src->SetVolume(0.5f);
  src->Play();
  src->PlayOneShot(beep, 0.5f);
  // The record is in order of starting, so entry 0 is the main voice and entry 1 the one-shot.
  const auto mainVoice = rec().played()[0].voice, shot = rec().played()[1].voice;
  EXPECT_FLOAT_EQ(rec().played()[0].volume, 0.5f);
  // A one-shot's own scale multiplies the source's volume: 0.5 * 0.5 = 0.25 here, and 0.2 * 0.5 =
  // 0.1 after the change below.
  EXPECT_FLOAT_EQ(rec().played()[1].volume, 0.25f);

  src->SetVolume(0.2f);
  EXPECT_FLOAT_EQ(rec().VolumeOf(mainVoice), 0.2f);
  EXPECT_FLOAT_EQ(rec().VolumeOf(shot), 0.1f);

  src->SetMute(true);
  EXPECT_FLOAT_EQ(rec().VolumeOf(mainVoice), 0.f);
  EXPECT_TRUE(src->isPlaying()) << "muted sounds keep their place";
  src->PlayOneShot(beep);
  // A one-shot started under mute is still started, just at volume 0.
  EXPECT_FLOAT_EQ(rec().played().back().volume, 0.f);
  src->SetMute(false);
  EXPECT_FLOAT_EQ(rec().VolumeOf(mainVoice), 0.2f);
}

TEST_F(AudioSourceTest, BadVolumesAreClampedOrZeroedWithAWarning) {
  engine::log::EnableCapture(true);
  src->SetVolume(1.5f);
  EXPECT_FLOAT_EQ(src->volume(), 1.f);
  src->SetVolume(-1.f);
  EXPECT_FLOAT_EQ(src->volume(), 0.f);
  src->SetVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(src->volume(), 0.f);
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  // The two values out of range are clamped without a word; only the NaN is worth a warning.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("is not a number"), std::string::npos) << lines[0];
}

TEST_F(AudioSourceTest, AnInactiveObjectPlaysNothingAndDeactivatingStopsIt) {
  src->clip = beep;
  src->loop = true;
  src->Play();
  speaker->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(rec().liveVoices(), 0u);
  src->Play();
  src->PlayOneShot(beep);
  // Only the first Play is on record: calls made while the object is inactive do not reach the
  // backend.
  EXPECT_EQ(rec().played().size(), 1u);
  speaker->SetActive(true);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  rt.Destroy(speaker);
  rt.Frame(1.f / 60);
  EXPECT_EQ(rec().liveVoices(), 0u) << "a destroyed source leaves nothing playing";
}

TEST(AudioSourceNoSystem, WithoutAnAudioSystemSourcesAreSilent) {
  // The current system is shared by the whole process, so one left alive by another test would
  // make the checks below meaningless.
  ASSERT_EQ(AudioSystem::current(), nullptr);
  engine::Runtime rt;
  AudioSource* src = nullptr;
  rt.RegisterScene("s", [&](engine::Scene& s) { src = s.CreateObject("o")->AddComponent<AudioSource>(); });
  rt.LoadScene("s");
  src->clip = Tone("beep", 1);
  src->Play();
  src->PlayOneShot(src->clip);
  EXPECT_FALSE(src->isPlaying());
  src->Stop();
}

TEST(AudioSystemDevice, HeadlessNeverTouchesTheDevice) {
  engine::log::EnableCapture(true);
  AudioSystem audio(true);
  EXPECT_TRUE(audio.silent());
  // Silence that was asked for is no fault, so nothing is logged.
  EXPECT_TRUE(engine::log::TakeCaptured().empty());
  engine::log::EnableCapture(false);
}

}  // namespace
