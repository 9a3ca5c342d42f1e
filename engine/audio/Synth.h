#pragma once
// Synth: the small synthesizer that makes every sound of the game at start-up, so no recorded
// sound files ship. Plain functions over float buffers at kSampleRate: generators ADD into the
// buffer (so layers mix by calling them in turn), shapers and filters work in place. Nothing
// allocates per sample; only Render* helpers that return a new buffer allocate, once.
// Noise and anything random draws from a caller-owned Noise state, so the same seed gives the
// same samples on every run and machine.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine::audio::synth {

enum class Wave { Sine, Square, Triangle, Saw };

inline size_t Samples(double seconds) { return seconds <= 0 ? 0 : size_t(seconds * kSampleRate + 0.5); }
float MidiToHz(float midiNote);

// A periodic wave whose pitch glides exponentially from `hzFrom` to `hzTo` over the buffer.
// `duty` is the pulse width of Square (0..1). Returns the phase (0..1) it ended on, so a
// following call can continue without a click.
float Osc(std::span<float> out, Wave wave, float hzFrom, float hzTo, float amp, float duty = 0.5f,
          float phase = 0.f);

// xorshift32; never zero.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  explicit Noise(uint32_t seed = 1) : state(seed ? seed * 2654435761u + 1 : 0x9E3779B9u) {}
  float Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(int32_t(state)) / 2147483648.f;
  }
};
void WhiteNoise(std::span<float> out, float amp, Noise& n);
// Sample-and-hold noise: a new random value `hz` times a second (crunch, grit, 8-bit hiss).
void StepNoise(std::span<float> out, float hz, float amp, Noise& n);

// Envelopes (multiply in place). Times in seconds; the release starts at the buffer's end
// minus `release`.
struct Adsr {
  float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
};
void ApplyAdsr(std::span<float> buf, const Adsr& env);
// exp(-t / tau) after an optional linear attack.
void ApplyDecay(std::span<float> buf, float tau, float attack = 0.002f);
// Linear fades at both ends, against clicks.
void Fade(std::span<float> buf, float fadeIn, float fadeOut);
// Tremolo: gain 1 - depth * (0.5 + 0.5 sin(2 pi hz t)).
void ApplyTremolo(std::span<float> buf, float hz, float depth);

// Filters in place. One-pole low/high pass, and a resonant state-variable band/low pass whose
// cutoff glides exponentially from `hzFrom` to `hzTo`.
void LowPass(std::span<float> buf, float hz);
void HighPass(std::span<float> buf, float hz);
void BandPassSweep(std::span<float> buf, float hzFrom, float hzTo, float q);
void LowPassSweep(std::span<float> buf, float hzFrom, float hzTo, float q = 0.7f);
// Soft saturation with `drive` (1 = mild); keeps |x| < 1.
void Saturate(std::span<float> buf, float drive);
// Bit-crush to `levels` steps (chiptune grit).
void Quantize(std::span<float> buf, int levels);

// Adds `src` × gain into `dst` starting at sample `at` (what falls past the end is dropped, or
// wraps to the start when `wrap` is set, for seamless loops).
void MixInto(std::span<float> dst, std::span<const float> src, float gain, size_t at, bool wrap = false);
// Removes the mean (DC) and scales so the peak is `peak`; a silent buffer stays silent.
void Normalize(std::span<float> buf, float peak);
float Peak(std::span<const float> buf);
float Rms(std::span<const float> buf);
float Mean(std::span<const float> buf);

// A tiny step sequencer: notes on a beat grid rendered with one instrument.
struct Note {
  float beat = 0;    // start, in beats
  float length = 1;  // in beats
  float midi = 60;   // pitch; below 0 means a rest
  float velocity = 1;
};
struct Instrument {
  Wave wave = Wave::Square;
  float duty = 0.5f;
  Adsr env{};
  float glideSemitones = 0;  // pitch drop over the note (drums, plucks)
  float lowPassHz = 0;       // 0: none
};
// Adds every note into `out`; tails past the end wrap to the start when `wrap` is set.
// `scratch` must hold the longest note plus its release; it is reused, never reallocated.
void Sequence(std::span<float> out, std::span<const Note> notes, float bpm, const Instrument& ins, float gain,
              std::span<float> scratch, bool wrap);

}  // namespace engine::audio::synth
