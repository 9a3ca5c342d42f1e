/*
 * Builds sounds in float buffers the caller owns: generators add samples, then envelopes, filters
 * and shapers rewrite them in place. A buffer therefore has to be cleared before a new sound, as
 * Sequence does with its scratch before running oscillator, envelope, optional low pass and mix.
 * Filter and envelope state lasts for one call, so a sound processed in pieces restarts it at each
 * piece; only Osc's returned phase and the Noise object carry over.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::audio::synth {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = 1.f / kSampleRate;

inline float WaveAt(Wave w, float ph, float duty) {
  switch (w) {
    case Wave::Sine: return std::sin(2 * kPi * ph);
    case Wave::Square: return ph < duty ? 1.f : -1.f;
    case Wave::Triangle: return ph < 0.5f ? 4 * ph - 1 : 3 - 4 * ph;
    case Wave::Saw: return 2 * ph - 1;
  }
  return 0;
}

// Exponential glide factor per sample from `from` to `to` over n samples.
float GlideRatio(float from, float to, size_t n) {
  // A ratio of 1 holds the pitch: under two samples there is no step to divide by, and a frequency
  // of zero or less has no exponential path. From 100 to 400 Hz over 3 samples the ratio is pow(4,
  // 1/2) = 2, giving 100, 200, 400.
  if (n < 2 || from <= 0 || to <= 0) return 1.f;
  return std::pow(to / from, 1.f / float(n - 1));
}

// Zavalishin's state-variable filter: stays stable at any cutoff below Nyquist.
struct Svf {
  float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0;
  void Set(float hz, float q) {
    // The tan below runs to infinity at half the sample rate, so the cutoff stops at 45% of it.
    hz = std::clamp(hz, 10.f, kSampleRate * 0.45f);
    float g = std::tan(kPi * hz / kSampleRate), k = 1.f / std::max(q, 0.05f);
    a1 = 1.f / (1.f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Returns {low, band}.
  std::pair<float, float> Tick(float v0) {
    float v3 = v0 - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return {v2, v1};
  }
};

template <bool Band>
void SvfSweep(std::span<float> buf, float from, float to, float q) {
  Svf f;
  float ratio = GlideRatio(from, to, buf.size()), hz = from;
  for (size_t i = 0; i < buf.size(); ++i) {
    // Set costs a tan, so the coefficients follow the glide every 16 samples while hz itself moves
    // on each one.
    if (i % 16 == 0) f.Set(hz, q);
    auto [lo, bp] = f.Tick(buf[i]);
    buf[i] = Band ? bp : lo;
    hz *= ratio;
  }
}

}  // namespace

// Note 69 is 440 Hz and 12 semitones double it: 81 gives 880, 57 gives 220.
float MidiToHz(float m) { return 440.f * std::pow(2.f, (m - 69.f) / 12.f); }

namespace {

// One loop per wave shape, so the inner loop carries no branch on the shape.
template <Wave W>
float OscLoop(std::span<float> out, float hz, float ratio, float amp, float duty, float phase) {
  for (float& s : out) {
    s += amp * WaveAt(W, phase, duty);
    phase += hz * kDt;
    // Subtracting the floor instead of 1 also covers a step longer than a whole cycle; WaveAt
    // needs a phase below 1.
    if (phase >= 1.f) phase -= std::floor(phase);
    hz *= ratio;
  }
  return phase;
}

}  // namespace

float Osc(std::span<float> out, Wave wave, float hzFrom, float hzTo, float amp, float duty, float phase) {
  const float ratio = GlideRatio(hzFrom, hzTo, out.size());
  // Brings any start phase into 0..1, negative ones too: -0.25 becomes 0.75.
  phase -= std::floor(phase);
  switch (wave) {
    case Wave::Sine: return OscLoop<Wave::Sine>(out, hzFrom, ratio, amp, duty, phase);
    case Wave::Square: return OscLoop<Wave::Square>(out, hzFrom, ratio, amp, duty, phase);
    case Wave::Triangle: return OscLoop<Wave::Triangle>(out, hzFrom, ratio, amp, duty, phase);
    case Wave::Saw: return OscLoop<Wave::Saw>(out, hzFrom, ratio, amp, duty, phase);
  }
  return phase;
}

void WhiteNoise(std::span<float> out, float amp, Noise& n) {
  for (float& s : out) s += amp * n.Next();
}

void StepNoise(std::span<float> out, float hz, float amp, Noise& n) {
  float hold = n.Next(), acc = 0, step = std::max(hz, 1.f) * kDt;
  for (float& s : out) {
    acc += step;
    if (acc >= 1.f) {
      // The part past 1 is carried over, so the average rate stays right when a step is not a
      // whole number of samples.
      acc -= 1.f;
      hold = n.Next();
    }
    s += amp * hold;
  }
}

void ApplyAdsr(std::span<float> buf, const Adsr& e) {
  const size_t n = buf.size(), a = Samples(e.attack), d = Samples(e.decay);
  // The release multiplies whatever gain the other stages give, so a buffer too short for them
  // still fades out. With 100 samples and a release of 20 it starts at sample 80, and the last
  // sample keeps 1 - 19/20 = 0.05 of its level.
  const size_t r = std::min(Samples(e.release), n), relStart = n - r;
  for (size_t i = 0; i < n; ++i) {
    float g;
    if (i < a) g = float(i) / float(a);
    else if (i < a + d) g = 1.f - (1.f - e.sustain) * float(i - a) / float(d);
    else g = e.sustain;
    if (i >= relStart && r > 0) g *= 1.f - float(i - relStart) / float(r);
    buf[i] *= g;
  }
}

void ApplyDecay(std::span<float> buf, float tau, float attack) {
  const size_t a = Samples(attack);
  const float k = std::exp(-kDt / std::max(tau, 1e-4f));
  float g = 1.f;
  for (size_t i = 0; i < buf.size(); ++i) {
    float att = i < a ? float(i) / float(a) : 1.f;
    buf[i] *= g * att;
    // The decay waits for the attack to finish, so sample `a` gets the full gain of 1.
    if (i >= a) g *= k;
  }
}

void Fade(std::span<float> buf, float fadeIn, float fadeOut) {
  const size_t n = buf.size(), fi = std::min(Samples(fadeIn), n), fo = std::min(Samples(fadeOut), n);
  for (size_t i = 0; i < fi; ++i) buf[i] *= float(i) / float(fi);
  // Counted back from the end, so the last sample becomes exactly 0. In a short buffer both fades
  // overlap and multiply.
  for (size_t i = 0; i < fo; ++i) buf[n - 1 - i] *= float(i) / float(fo);
}

void ApplyTremolo(std::span<float> buf, float hz, float depth) {
  float ph = 0;
  for (float& s : buf) {
    s *= 1.f - depth * (0.5f + 0.5f * std::sin(2 * kPi * ph));
    ph += hz * kDt;
    ph -= std::floor(ph);
  }
}

void LowPass(std::span<float> buf, float hz) {
  const float a = 1.f - std::exp(-2 * kPi * std::clamp(hz, 1.f, kSampleRate * 0.45f) * kDt);
  float y = 0;
  for (float& s : buf) s = y += a * (s - y);
}

void HighPass(std::span<float> buf, float hz) {
  const float a = 1.f - std::exp(-2 * kPi * std::clamp(hz, 1.f, kSampleRate * 0.45f) * kDt);
  float y = 0;
  for (float& s : buf) {
    y += a * (s - y);
    s -= y;
  }
}

void BandPassSweep(std::span<float> buf, float from, float to, float q) { SvfSweep<true>(buf, from, to, q); }
void LowPassSweep(std::span<float> buf, float from, float to, float q) { SvfSweep<false>(buf, from, to, q); }

void Saturate(std::span<float> buf, float drive) {
  // Dividing by tanh(d) puts an input of 1 at 0.999 for any drive.
  const float d = std::max(drive, 0.01f), norm = 1.f / std::tanh(d);
  for (float& s : buf) s = std::tanh(d * s) * norm * 0.999f;
}

void Quantize(std::span<float> buf, int levels) {
  // 8 levels give l = 4 and steps of 0.25, so 0.3 becomes 0.25.
  const float l = float(std::max(levels, 2)) / 2;
  for (float& s : buf) s = std::round(s * l) / l;
}

void MixInto(std::span<float> dst, std::span<const float> src, float gain, size_t at, bool wrap) {
  // An empty target would make the modulo below divide by zero.
  if (dst.empty()) return;
  for (size_t i = 0; i < src.size(); ++i) {
    size_t j = at + i;
    if (j >= dst.size()) {
      if (!wrap) break;
      j %= dst.size();
    }
    dst[j] += gain * src[i];
  }
}

float Peak(std::span<const float> buf) {
  float p = 0;
  for (float s : buf) p = std::max(p, std::fabs(s));
  return p;
}

float Mean(std::span<const float> buf) {
  double m = 0;
  for (float s : buf) m += s;
  return buf.empty() ? 0.f : float(m / double(buf.size()));
}

float Rms(std::span<const float> buf) {
  double m = 0;
  for (float s : buf) m += double(s) * s;
  return buf.empty() ? 0.f : float(std::sqrt(m / double(buf.size())));
}

void Normalize(std::span<float> buf, float peak) {
  // The mean goes first because removing it shifts the peak measured next.
  const float mean = Mean(buf);
  for (float& s : buf) s -= mean;
  const float p = Peak(buf);
  if (p < 1e-9f) return;
  const float g = peak / p;
  for (float& s : buf) s *= g;
}

void Sequence(std::span<float> out, std::span<const Note> notes, float bpm, const Instrument& ins, float gain,
              std::span<float> scratch, bool wrap) {
  const double beat = 60.0 / std::max(bpm, 1.f);
  for (const Note& n : notes) {
    if (n.midi < 0) continue;
    // The release is added to the written length, so ApplyAdsr starts fading just where the note
    // ends on the grid. A scratch that is too small cuts the note short.
    size_t len = std::min(Samples(n.length * beat + ins.env.release), scratch.size());
    std::span<float> s = scratch.first(len);
    std::fill(s.begin(), s.end(), 0.f);
    float hz = MidiToHz(n.midi);
    Osc(s, ins.wave, hz, MidiToHz(n.midi - ins.glideSemitones), n.velocity, ins.duty);
    ApplyAdsr(s, ins.env);
    if (ins.lowPassHz > 0) LowPass(s, ins.lowPassHz);
    // At 120 bpm a beat lasts 0.5 s, so a note on beat 3 starts 1.5 s in.
    MixInto(out, s, gain, Samples(n.beat * beat), wrap);
  }
}

}  // namespace engine::audio::synth
