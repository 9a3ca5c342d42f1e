/*
 * Renders short buffers with the synth functions and checks measurable properties (peak, RMS,
 * mean, zero crossings) instead of comparing stored samples. The functions work in place on a
 * caller's buffer: oscillators add to what is there, while filters, envelopes and normalizing
 * rewrite it. Buffers therefore start from a known value, and Samples turns seconds into lengths
 * and positions. The last test runs notes through Sequence and inspects time windows of the mix.
 */
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine::audio::synth;
using Buf = std::vector<float>;

// Zero counts as positive, so touching zero from above adds nothing. A tone crosses twice per
// cycle: 441 Hz for one second gives about 882.
int ZeroCrossings(const Buf& b) {
  int n = 0;
  for (size_t i = 1; i < b.size(); ++i) n += (b[i - 1] < 0) != (b[i] < 0);
  return n;
}

TEST(Synth, OscillatorsHaveThePitchAndLevelAskedFor) {
  for (Wave w : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
    Buf b(Samples(1.0), 0.f);
    Osc(b, w, 441, 441, 0.5f);
    EXPECT_NEAR(ZeroCrossings(b), 882, 4) << int(w);
    EXPECT_LE(Peak(b), 0.5f + 1e-5f);
    EXPECT_GT(Peak(b), 0.45f);
    EXPECT_NEAR(Mean(b), 0.f, 0.01f);
  }
  Buf glide(Samples(1.0), 0.f);
  Osc(glide, Wave::Sine, 200, 800, 1.f);
  auto first = Buf(glide.begin(), glide.begin() + Samples(0.1)), last = Buf(glide.end() - Samples(0.1), glide.end());
  EXPECT_LT(ZeroCrossings(first), ZeroCrossings(last) / 2) << "the pitch rises";
}

TEST(Synth, OscillatorsAddIntoTheBuffer) {
  Buf b(100, 0.25f);
  Osc(b, Wave::Sine, 100, 100, 0.f);
  EXPECT_EQ(b, Buf(100, 0.25f));
}

TEST(Synth, NoiseIsTheSameForASeedAndDiffersAcrossSeeds) {
  auto render = [](uint32_t seed) {
    Buf b(4096, 0.f);
    Noise n(seed);
    WhiteNoise(b, 1.f, n);
    return b;
  };
  EXPECT_EQ(render(7), render(7));
  EXPECT_NE(render(7), render(8));
  // A zero state would lock some generators, xorshift among them, at zero; the RMS check shows
  // that seed 0 still gives noise.
  Buf b = render(0);
  EXPECT_GT(Rms(b), 0.4f);
  EXPECT_LE(Peak(b), 1.f);
  EXPECT_NEAR(Mean(b), 0.f, 0.05f);
}

TEST(Synth, FiltersPassWhatTheyShouldAndStopTheRest) {
  auto tone = [](float hz) {
    Buf b(Samples(0.5), 0.f);
    Osc(b, Wave::Sine, hz, hz, 1.f);
    return b;
  };
  struct Case {
    const char* name;
    void (*filter)(std::span<float>);
    float passHz, stopHz;
  };
  const Case cases[] = {
      {"low pass", [](std::span<float> b) { LowPass(b, 300); }, 50, 8000},
      {"high pass", [](std::span<float> b) { HighPass(b, 3000); }, 12000, 60},
      {"band pass", [](std::span<float> b) { BandPassSweep(b, 1000, 1000, 2); }, 1000, 9000},
      {"svf low pass", [](std::span<float> b) { LowPassSweep(b, 500, 500); }, 80, 8000},
  };
  for (const Case& c : cases) {
    Buf pass = tone(c.passHz), stop = tone(c.stopHz);
    c.filter(pass);
    c.filter(stop);
    // A full-scale sine has an RMS of 0.707, so passing allows about 3 dB of loss and stopping
    // needs about 17 dB.
    EXPECT_GT(Rms(pass), 0.5f) << c.name;
    EXPECT_LT(Rms(stop), 0.1f) << c.name;
  }
}

TEST(Synth, EnvelopesStartAndEndSilent) {
  // With every sample at 1, the result is the envelope's own gain.
  Buf b(Samples(0.3), 1.f);
  ApplyAdsr(b, Adsr{0.01f, 0.05f, 0.5f, 0.1f});
  EXPECT_EQ(b.front(), 0.f);
  EXPECT_NEAR(b.back(), 0.f, 1e-3f);
  EXPECT_NEAR(b[Samples(0.1)], 0.5f, 1e-3f) << "the sustain level";
  Buf d(Samples(1.0), 1.f);
  ApplyDecay(d, 0.1f, 0);
  EXPECT_NEAR(d[Samples(0.1)], std::exp(-1.f), 0.01f);
}

TEST(Synth, NormalizeRemovesDcAndSetsThePeak) {
  Buf b(1000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = 0.3f + 0.1f * std::sin(float(i) * 0.1f);
  Normalize(b, 0.8f);
  EXPECT_NEAR(Mean(b), 0.f, 1e-3f);
  EXPECT_NEAR(Peak(b), 0.8f, 1e-5f);
  Buf silent(100, 0.f);
  Normalize(silent, 0.8f);
  EXPECT_EQ(Peak(silent), 0.f);
}

TEST(Synth, SequencedNotesLandOnTheBeatAndTailsWrapForLoops) {
  const float bpm = 120;  // a beat is half a second
  Buf out(Samples(2.0), 0.f), scratch(Samples(2.0), 0.f);
  // The second note runs from 1.75 s to 2.25 s in a 2 s buffer, so its last 0.25 s lands at the
  // start.
  const Note notes[] = {{1, 0.5f, 69, 1}, {3.5f, 1, 69, 1}, {2, 1, -1, 1}};  // the last is a rest
  Instrument ins{Wave::Square, 0.5f, Adsr{0.001f, 0.01f, 1.f, 0.01f}};
  Sequence(out, notes, bpm, ins, 0.5f, scratch, true);
  auto level = [&](double from, double to) {
    return Peak(std::span<const float>(out).subspan(Samples(from), Samples(to - from)));
  };
  EXPECT_EQ(level(0.3, 0.49), 0.f);
  EXPECT_GT(level(0.51, 0.74), 0.4f) << "first note";
  EXPECT_EQ(level(0.8, 1.0), 0.f);
  EXPECT_EQ(level(1.0, 1.74), 0.f) << "the rest";
  EXPECT_GT(level(1.76, 2.0), 0.4f) << "second note";
  EXPECT_GT(level(0.0, 0.2), 0.4f) << "its second half wrapped to the start";
}

}  // namespace
