/*
 * Provides the buffer helpers and the three layers the recipes share; each layer is shaped in its
 * own scratch buffer, so its decay leaves sound already in the output untouched.
 */
#include "audio/SoundRecipes.h"

#include <algorithm>
#include <cmath>

namespace game::sounds {

using namespace engine::audio::synth;
using engine::audio::kSampleRate;

Buf Make(double seconds) { return Buf(Samples(seconds), 0.f); }
std::span<float> Part(Buf& b, double from, double length) {
  // A start past the end gives an empty span. In a 0.6 s buffer, a part from 0.54 s lasting 0.08 s
  // keeps 0.06 s.
  size_t a = std::min(Samples(from), b.size());
  return std::span<float>(b).subspan(a, std::min(Samples(length), b.size() - a));
}

void Thump(std::span<float> out, float hzFrom, float hzTo, float tau, float amp) {
  Buf t(out.size(), 0.f);
  Osc(t, Wave::Sine, hzFrom, hzTo, amp);
  ApplyDecay(t, tau, 0.001f);
  MixInto(out, t, 1.f, 0);
}

void Burst(std::span<float> out, Noise& n, float hzFrom, float hzTo, float q, float tau, float amp) {
  Buf t(out.size(), 0.f);
  WhiteNoise(t, 1.f, n);
  BandPassSweep(t, hzFrom, hzTo, q);
  ApplyDecay(t, tau, 0.001f);
  MixInto(out, t, amp, 0);
}

void Ring(std::span<float> out, float base, float tau, float amp) {
  const float ratios[] = {1.f, 1.58f, 2.33f, 3.07f};
  Buf t(out.size(), 0.f);
  // Higher partials are weaker: base 820 and amp 0.5 give 820 Hz at 0.5, then about 1296 Hz at
  // 0.25.
  for (int i = 0; i < 4; ++i) Osc(t, Wave::Sine, base * ratios[i], base * ratios[i], amp / float(i + 1));
  ApplyDecay(t, tau, 0.0005f);
  MixInto(out, t, 1.f, 0);
}

}  // namespace game::sounds
