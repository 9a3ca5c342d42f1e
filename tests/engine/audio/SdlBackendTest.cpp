/*
 * Runs the real SDL backend without a sound card by choosing SDL's driver through environment
 * variables: one that does not exist, the dummy one and the one that writes to disk. Env has to be
 * set before the AudioSystem is constructed, because that is when the device is opened. Voices on
 * SDL end by the mixer's clock in real time, so those tests poll or sleep instead of stepping
 * frames.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using namespace engine::audio;

// Sets environment variables for one test and puts the old values back.
class Env {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied, since setenv may invalidate the pointer getenv returned. The name
    // is kept as a bare pointer and has to outlive this object, as a string literal does.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    // Undone newest first, so a variable set twice ends up with the value it had before the first
    // Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first, it->second->c_str(), 1);
      else unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

ClipPtr Tone(const char* name, double seconds, float level) {
  std::vector<float> s(size_t(seconds * kSampleRate));
  // The sign flips every 50 samples, a square wave whose magnitude is the given level throughout,
  // so its peak is known exactly.
  for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 50) % 2 ? level : -level;
  return MakeClip(name, std::move(s));
}

// The mixer runs on its own clock: wait (a bounded while) for a voice to end.
bool EndsWithin(AudioBackend& b, VoiceId v, double seconds) {
  // The steady clock is not moved by changes to the system time, so the wait stays bounded.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (!b.IsPlaying(v, 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SdlBackend, NoDeviceFallsBackToTheSilentBackendWithOneWarning) {
  Env env;
  env.Set("SDL_AUDIODRIVER", "nonexistent");
  engine::log::EnableCapture(true);
  AudioSystem audio(false);
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_TRUE(audio.silent());
  EXPECT_STREQ(audio.backend().name(), "null");
  ASSERT_EQ(lines.size(), 1u);
  // Searching from position 0 only makes this a test of the prefix. The reason in the brackets
  // comes from elsewhere and is left open.
  EXPECT_EQ(lines[0].rfind("audio: no sound device (", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("); continuing without sound"), std::string::npos) << lines[0];

  // ... and the game's sounds still go somewhere that keeps time and records them.
  engine::Runtime rt;
  rt.AddSystem(&audio);
  AudioSource* src = nullptr;
  rt.RegisterScene("s", [&](engine::Scene& s) { src = s.CreateObject("o")->AddComponent<AudioSource>(); });
  rt.LoadScene("s");
  src->PlayOneShot(Tone("beep", 1, 0.1f));
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(audio.recorder()->CountOf("beep"), 1);
}

TEST(SdlBackend, ChannelsGrowOnDemandAndVoicesEndStopAndFinish) {
  Env env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  AudioSystem audio(false);
  ASSERT_FALSE(audio.silent()) << "SDL's dummy driver should open";
  EXPECT_EQ(audio.recorder(), nullptr);
  AudioBackend& b = audio.backend();
  auto longClip = Tone("long", 10, 0.01f), shortClip = Tone("short", 0.05, 0.01f);
  std::vector<VoiceId> voices;
  // The clips last 10 s, so all forty voices are still sounding when checked and each needs a
  // channel of its own.
  for (int i = 0; i < 40; ++i) voices.push_back(b.Play(longClip, 0.1f, false, 0));
  for (VoiceId v : voices) {
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(b.IsPlaying(v, 0));
  }
  b.Stop(voices[3]);
  EXPECT_FALSE(b.IsPlaying(voices[3], 0));
  VoiceId reused = b.Play(shortClip, 1.f, false, 0);
  EXPECT_TRUE(b.IsPlaying(reused, 0));
  EXPECT_FALSE(b.IsPlaying(voices[3], 0)) << "a stale voice stays stale when its channel is reused";
  EXPECT_TRUE(EndsWithin(b, reused, 3.0));
  VoiceId loop = b.Play(shortClip, 1.f, true, 0);
  // Four times the length of the 0.05 s clip.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(b.IsPlaying(loop, 0)) << "a loop outlives its clip";
  b.Stop(loop);
  EXPECT_FALSE(b.IsPlaying(loop, 0));
  // Voice id 0 stands for no voice, which is what a null clip gets.
  EXPECT_EQ(b.Play(nullptr, 1, false, 0), 0u);
}

// SDL's disk driver writes what the mixer hears to a file: our PCM must come out at the volume
// asked for.
TEST(SdlBackend, WhatIsPlayedReachesTheDeviceAtItsVolume) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "out.raw";
  Env env;
  env.Set("SDL_AUDIODRIVER", "disk");
  env.Set("SDL_DISKAUDIOFILE", file.string());
  // No pause between writes, so the disk driver need not keep to real time.
  env.Set("SDL_DISKAUDIODELAY", "0");
  {
    // Lives in its own block: its destructor closes the device, so the file is complete before it
    // is read below.
    AudioSystem audio(false);
    ASSERT_FALSE(audio.silent());
    VoiceId v = audio.backend().Play(Tone("square", 0.2, 0.8f), 0.5f, false, 0);
    ASSERT_TRUE(EndsWithin(audio.backend(), v, 5.0));
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> pcm;
  int16_t s;
  while (in.read(reinterpret_cast<char*>(&s), 2)) pcm.push_back(s);
  // The rate is counted twice for two channels, and a tenth is taken off as margin.
  ASSERT_GT(pcm.size(), size_t(0.2 * kSampleRate * 2 * 0.9)) << "stereo frames for the whole clip";
  int peak = 0;
  // Silence written before or after the clip does not change the peak, so the file needs no
  // trimming.
  for (int16_t x : pcm) peak = std::max(peak, std::abs(int(x)));
  EXPECT_NEAR(peak / 32767.0, 0.4, 0.03) << "0.8 at volume 0.5";
}

}  // namespace
