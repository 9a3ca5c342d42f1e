/*
 * Covers a clip's way in and out of memory: MakeClip repairs raw samples, EncodeWav and DecodeWav
 * turn a clip into WAV bytes and back, and ClipBank keeps clips by name. Data that cannot be
 * decoded gives a null clip and one logged reason.
 */
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine::audio;

TEST(AudioClip, WavRoundTripKeepsSamplesToSixteenBits) {
  std::vector<float> s;
  for (int i = 0; i < 1000; ++i) s.push_back(std::sin(float(i) * 0.05f) * 0.9f);
  s.push_back(1.f);
  s.push_back(-1.f);
  for (int channels : {1, 2}) {
    // There are 1002 samples, an even number, so the stereo clip has 501 whole frames and loses
    // nothing.
    auto clip = MakeClip("x", s, channels);
    auto back = DecodeWav("x", EncodeWav(*clip));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, channels);
    ASSERT_EQ(back->samples.size(), clip->samples.size());
    // The tolerance is just over one step of a 16-bit sample, 1/32768.
    for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(back->samples[i], clip->samples[i], 1.f / 32000) << i;
    EXPECT_DOUBLE_EQ(back->length(), double(s.size() / size_t(channels)) / kSampleRate);
  }
}

TEST(AudioClip, MakeClipCleansItsInput) {
  engine::log::EnableCapture(true);
  // Values beyond full scale are clamped to 1 or -1, and a NaN becomes silence.
  auto c = MakeClip("odd", {0.5f, 2.f, -3.f, std::nanf("")}, 3);
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  EXPECT_EQ(c->channels, 1) << "three channels fall back to mono";
  EXPECT_EQ(c->samples, (std::vector<float>{0.5f, 1.f, -1.f, 0.f}));
  ASSERT_EQ(lines.size(), 1u);

  auto stereo = MakeClip("s", {0.1f, 0.2f, 0.3f}, 2);
  EXPECT_EQ(stereo->frames(), 1u) << "the partial frame is dropped";
}

TEST(AudioClip, DecodeRefusesWhatItCannotPlay) {
  auto good = EncodeWav(*MakeClip("g", std::vector<float>(100, 0.2f)));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto eightBit = good;
  // In a plain WAV header byte 34 starts the bits per sample and byte 24 the sample rate, low byte
  // first.
  eightBit[34] = 8;
  auto otherRate = good;
  otherRate[24] = 0x22;  // 22050 Hz
  otherRate[25] = 0x56;
  // The first 36 bytes hold the RIFF header and the format chunk and end just before the data
  // chunk.
  auto noData = std::vector<uint8_t>(good.begin(), good.begin() + 36);
  const Case cases[] = {{"empty", {}}, {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                        {"8-bit", eightBit}, {"22 kHz", otherRate}, {"no data chunk", noData}};
  engine::log::EnableCapture(true);
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeWav(c.what, c.bytes), nullptr) << c.what;
    EXPECT_EQ(engine::log::TakeCaptured().size(), 1u) << c.what << " says why";
  }
  engine::log::EnableCapture(false);
}

TEST(ClipBank, GetsByNameAndWarnsOncePerMissingName) {
  ClipBank bank;
  bank.Add(MakeClip("a", {0.1f}));
  bank.Add(MakeClip("a", {0.2f, 0.2f}));  // replaces
  // A null clip is ignored, so the bank still holds one entry.
  bank.Add(nullptr);
  EXPECT_EQ(bank.size(), 1u);
  EXPECT_EQ(bank.Get("a")->frames(), 2u);
  engine::log::EnableCapture(true);
  EXPECT_EQ(bank.Get("b"), nullptr);
  EXPECT_EQ(bank.Get("b"), nullptr);
  EXPECT_EQ(engine::log::TakeCaptured().size(), 1u);
  engine::log::EnableCapture(false);
}

}  // namespace
