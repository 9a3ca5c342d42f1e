/*
 * Checks the game's generated sounds as sample data: each listed name is looked up in a filled
 * bank and held to limits on length, peak, loudness, offset and repeatability. The music is a
 * loop, so it skips the test for silent ends and gets a seam check instead. The last test ties the
 * shared bank to the AudioSystem alive at the time.
 */
#include "audio/SoundSet.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::audio::synth::Mean;
using engine::audio::synth::Peak;
using engine::audio::synth::Rms;

TEST(SoundSet, EverySoundIsAudibleUnclippedCenteredAndTheSameOnEveryRun) {
  engine::audio::ClipBank bank;
  game::GenerateSoundSet(bank);
  ASSERT_EQ(bank.size(), game::SoundSetNames().size());
  for (const std::string& name : game::SoundSetNames()) {
    SCOPED_TRACE(name);
    auto c = bank.Get(name);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, name);
    const auto& s = c->samples;
    if (name == "BG1") {
      EXPECT_GE(c->length(), 8.0);
      EXPECT_LE(c->length(), 16.0);
    } else {
      EXPECT_GE(c->length(), 0.04);
      EXPECT_LE(c->length(), 2.0);
      EXPECT_LT(std::fabs(s.front()) + std::fabs(s.back()), 1e-3f) << "starts and ends without a click";
    }
    EXPECT_LE(Peak(s), 0.95f);
    EXPECT_GT(Peak(s), 0.5f);
    EXPECT_GT(Rms(s), 0.05f);
    EXPECT_LT(std::fabs(Mean(s)), 1e-3f);
    EXPECT_EQ(game::GenerateSound(name)->samples, s) << "deterministic";
  }
  // Numbered variants of one sound must not be copies of each other.
  EXPECT_NE(bank.Get("dig1")->samples, bank.Get("dig2")->samples);
  EXPECT_NE(bank.Get("step1")->samples, bank.Get("step2")->samples);
}

TEST(SoundSet, TheMusicLoopHasNoSeam) {
  auto m = game::GenerateSound("BG1");
  const auto& s = m->samples;
  float largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  // In a loop the last sample is followed by the first, so that jump may be no larger than the
  // biggest step between neighbours inside the clip.
  EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
}

TEST(SoundSet, AnUnknownNameGivesNothingAndSaysSo) {
  engine::log::EnableCapture(true);
  EXPECT_EQ(game::GenerateSound("kazoo"), nullptr);
  EXPECT_EQ(engine::log::TakeCaptured().size(), 1u);
  engine::log::EnableCapture(false);
}

TEST(SoundSet, TheRunsBankIsTheAudioSystemsFilledOnce) {
  // Created before SoundBank() is asked, because the bank it returns is the one this system owns.
  engine::audio::AudioSystem audio(true);
  auto& bank = game::SoundBank();
  EXPECT_EQ(&bank, &audio.bank());
  ASSERT_EQ(bank.size(), game::SoundSetNames().size());
  auto music = bank.Get("BG1");
  EXPECT_EQ(game::SoundBank().Get("BG1"), music) << "asked again, nothing is generated anew";
}

}  // namespace
