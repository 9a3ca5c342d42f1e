/*
 * Builds each effect as raw samples by layering tones and filtered noise in a buffer. Part picks
 * the stretch of time a layer sounds in; a layer that needs its own filter or envelope is usually
 * shaped in a scratch buffer and then mixed in, because those steps change everything already in
 * the buffer they are given. A noise generator starts from a given seed and is drawn from in call
 * order, so moving or adding a noise call changes the later noise of that sound.
 */
#include "audio/SoundRecipes.h"

#include <algorithm>
#include <cmath>

namespace game::sounds {

using namespace engine::audio::synth;
using engine::audio::kSampleRate;

Buf Dig(uint32_t seed, float pitch) {
  Buf b = Make(0.28);
  Noise n(seed);
  Burst(b, n, 2600 * pitch, 500 * pitch, 1.2f, 0.06f, 1.6f);
  Buf grit = Make(0.28);
  StepNoise(grit, 3500 * pitch, 1.f, n);
  HighPass(grit, 1500);
  ApplyDecay(grit, 0.035f);
  MixInto(b, grit, 0.5f, 0);
  // the clods that follow the blade
  for (int i = 0; i < 3; ++i) {
    double at = 0.05 + 0.04 * i + 0.02 * (n.Next() + 1);
    Burst(Part(b, at, 0.06), n, 1200 * pitch, 700 * pitch, 1.5f, 0.012f, 0.6f);
  }
  Thump(b, 140 * pitch, 55, 0.05f, 0.9f);
  Saturate(b, 2.f);
  return b;
}

Buf WallCrack() {
  Buf b = Make(0.6);
  Noise n(77);
  Burst(b, n, 5000, 2500, 0.8f, 0.012f, 2.f);
  for (int i = 0; i < 9; ++i) {
    // The jitter grows with i, so the first crack is fixed at 0.02 s. With draws from -1 to 1 the
    // last one (i = 8) falls between 0.30 and 0.54 s, and Part shortens it if it would pass the
    // end at 0.6 s.
    double at = 0.02 + 0.05 * i * (1 + 0.3 * n.Next());
    Burst(Part(b, at, 0.08), n, 3000 + 1500 * n.Next(), 1500, 2.f, 0.008f, 0.9f - 0.07f * i);
  }
  Thump(b, 110, 38, 0.12f, 1.2f);
  Buf rubble = Make(0.6);
  WhiteNoise(Part(rubble, 0.05, 0.5), 1.f, n);
  LowPass(rubble, 500);
  ApplyDecay(rubble, 0.15f, 0.03f);
  MixInto(b, rubble, 1.5f, 0);
  Saturate(b, 1.5f);
  return b;
}

Buf Coin(bool sell) {
  Buf b = Make(sell ? 0.7 : 0.45);
  if (!sell) {
    auto first = Part(b, 0, 0.09), second = Part(b, 0.08, 0.37);
    Osc(first, Wave::Square, 988, 988, 0.35f, 0.5f);
    Fade(first, 0.002f, 0.004f);
    // The second note starts at 0.08 s while the first lasts to 0.09 s. Its decay is applied in a
    // scratch buffer so that it leaves the end of the first note alone.
    Buf t(second.size(), 0.f);
    Osc(t, Wave::Square, 1319, 1319, 0.35f, 0.5f);
    ApplyDecay(t, 0.12f);
    MixInto(second, t, 1.f, 0);
    LowPass(b, 6000);
  } else {
    Noise n(5);
    for (int i = 0; i < 6; ++i) Ring(Part(b, 0.07 * i + 0.015 * (n.Next() + 1), 0.3), 2100 + 350 * n.Next(), 0.07f, 0.5f);
  }
  return b;
}

Buf Alert() {
  Buf b = Make(0.9);
  for (int i = 0; i < 4; ++i) {
    auto s = Part(b, 0.2 * i, 0.19);
    float hz = i % 2 ? 660.f : 880.f;
    Osc(s, Wave::Square, hz, hz, 0.4f, 0.5f);
    Osc(s, Wave::Sine, hz * 2, hz * 2, 0.2f);
    Fade(s, 0.005f, 0.02f);
  }
  LowPass(b, 3500);
  return b;
}

Buf Warning() {
  Buf b = Make(0.75);
  for (int i = 0; i < 2; ++i) {
    auto s = Part(b, 0.35 * i, 0.3);
    Osc(s, Wave::Saw, 233, 220, 0.5f);
    Osc(s, Wave::Square, 116, 110, 0.3f);
    ApplyAdsr(s, Adsr{0.01f, 0.05f, 0.8f, 0.06f});
  }
  // Tremolo and filter run over the whole buffer once both blasts are in, so the filter keeps
  // closing from the first blast into the second instead of starting again.
  ApplyTremolo(b, 18, 0.4f);
  LowPassSweep(b, 1800, 900, 1.5f);
  return b;
}

Buf Click(float hz, double len) {
  Buf b = Make(len);
  Noise n(3);
  Osc(b, Wave::Sine, hz, hz * 0.5f, 1.f);
  WhiteNoise(Part(b, 0, 0.004), 0.3f, n);
  ApplyDecay(b, 0.008f, 0.0005f);
  return b;
}

Buf Interact() {
  Buf b = Make(0.18);
  Osc(b, Wave::Square, 660, 1320, 0.4f, 0.25f);
  ApplyAdsr(b, Adsr{0.003f, 0.04f, 0.6f, 0.08f});
  LowPass(b, 5000);
  return b;
}

Buf Step(uint32_t seed, float pitch) {
  Buf b = Make(0.14);
  Noise n(seed);
  Burst(b, n, 700 * pitch, 250 * pitch, 0.9f, 0.025f, 1.2f);
  Thump(b, 90 * pitch, 50, 0.03f, 0.7f);
  return b;
}

Buf Door() {
  Buf b = Make(1.1);
  Noise n(11);
  auto slide = Part(b, 0, 0.85);
  Buf t(slide.size(), 0.f);
  WhiteNoise(t, 1.f, n);
  BandPassSweep(t, 250, 700, 3.f);
  ApplyTremolo(t, 23, 0.5f);
  ApplyAdsr(t, Adsr{0.08f, 0.1f, 0.8f, 0.15f});
  MixInto(slide, t, 1.5f, 0);
  Osc(slide, Wave::Saw, 55, 62, 0.12f);  // the motor's hum under the scrape
  // This fade must come before the clunk is added: the two overlap from 0.8 to 0.85 s, and the
  // clunk's attack would be faded as well.
  Fade(slide, 0.05f, 0.1f);
  auto clunk = Part(b, 0.8, 0.3);
  Thump(clunk, 120, 45, 0.07f, 1.f);
  Burst(clunk, n, 1800, 600, 1.f, 0.02f, 0.8f);
  return b;
}

Buf Toilet() {
  Buf b = Make(1.9);
  Noise n(21);
  WhiteNoise(b, 1.f, n);
  BandPassSweep(b, 2200, 350, 1.2f);
  ApplyTremolo(b, 7, 0.6f);
  Buf gurgle = Make(1.9);
  StepNoise(gurgle, 30, 1.f, n);
  LowPass(gurgle, 40);
  Buf bubble = Make(1.9);
  Osc(bubble, Wave::Sine, 320, 180, 0.5f);
  // The slow noise acts as a gate: a negative value silences the bubble tone, and 0.1 lets it
  // through at 0.4.
  for (size_t i = 0; i < bubble.size(); ++i) bubble[i] *= std::max(0.f, gurgle[i] * 4);
  MixInto(b, bubble, 0.6f, 0);
  Fade(b, 0.12f, 0.9f);
  return b;
}

Buf Jingle(std::initializer_list<Note> notes, float bpm, double seconds, Wave w, float duty, float glide) {
  Buf b = Make(seconds);
  Buf scratch = Make(seconds);
  Instrument lead{w, duty, Adsr{0.005f, 0.08f, 0.6f, 0.08f}, glide, 6000};
  std::vector<Note> v(notes);
  Sequence(b, v, bpm, lead, 0.5f, scratch, false);
  Instrument low{Wave::Triangle, 0.5f, Adsr{0.005f, 0.1f, 0.7f, 0.1f}, glide, 0};
  // The second pass plays the same notes 12 semitones, one octave, lower. It edits the copy v
  // because the elements of an initializer_list are const.
  for (Note& n : v) n.midi -= 12;
  Sequence(b, v, bpm, low, 0.4f, scratch, false);
  return b;
}

Buf Die() {
  Buf b = Jingle({{0, 0.9f, 67}, {1, 0.9f, 66}, {2, 0.9f, 65}, {3, 2.2f, 64}}, 170, 1.35, Wave::Square, 0.5f, 0);
  LowPassSweep(b, 3000, 500, 2.f);
  // The last note would run to beat 5.2, about 1.84 s at 170 bpm, but the buffer ends at 1.35 s;
  // this fade brings it down so that it is not cut off with a click.
  Fade(b, 0, 0.15f);
  return b;
}

Buf SodaSpawn() {
  Buf b = Make(0.6);
  Noise n(31);
  Thump(b, 160, 60, 0.06f, 1.f);
  Ring(b, 820, 0.12f, 0.5f);
  auto bounce = Part(b, 0.18, 0.3);
  Thump(bounce, 150, 70, 0.04f, 0.5f);
  Ring(bounce, 840, 0.08f, 0.25f);
  Burst(b, n, 3000, 1500, 1.f, 0.01f, 0.4f);
  return b;
}

Buf Drink() {
  Buf b = Make(1.25);
  Noise n(41);
  Burst(Part(b, 0, 0.02), n, 4000, 4000, 2.f, 0.003f, 1.f);  // the tab's snap
  auto hiss = Part(b, 0.01, 0.35);
  Buf t(hiss.size(), 0.f);
  WhiteNoise(t, 1.f, n);
  HighPass(t, 3500);
  ApplyDecay(t, 0.12f, 0.005f);
  MixInto(hiss, t, 0.7f, 0);
  for (int i = 0; i < 3; ++i) {
    auto g = Part(b, 0.45 + 0.25 * i, 0.2);
    Buf s(g.size(), 0.f);
    Osc(s, Wave::Sine, 260, 130, 0.8f);
    WhiteNoise(s, 0.2f, n);
    LowPass(s, 900);
    ApplyAdsr(s, Adsr{0.02f, 0.05f, 0.6f, 0.1f});
    MixInto(g, s, 1.f, 0);
  }
  return b;
}

Buf Dunk() {
  Buf b = Make(0.55);
  Noise n(51);
  Buf swish = Make(0.2);
  WhiteNoise(swish, 1.f, n);
  BandPassSweep(swish, 900, 3500, 1.5f);
  ApplyAdsr(swish, Adsr{0.08f, 0.02f, 0.8f, 0.1f});
  MixInto(b, swish, 0.8f, 0);
  auto hit = Part(b, 0.17, 0.38);
  Thump(hit, 200, 60, 0.08f, 1.f);
  Ring(hit, 420, 0.1f, 0.3f);
  return b;
}

Buf Swish(uint32_t seed, double len, float from, float to) {
  Buf b = Make(len);
  Noise n(seed);
  WhiteNoise(b, 1.f, n);
  BandPassSweep(b, from, to, 1.8f);
  // Attack, decay and release are shares of len that add up to 0.95, so the envelope fits a swish
  // of any length.
  ApplyAdsr(b, Adsr{float(len * 0.4), float(len * 0.2), 0.5f, float(len * 0.35)});
  return b;
}

Buf Knock() {
  Buf b = Make(0.75);
  Noise n(61);
  for (int i = 0; i < 3; ++i) {
    auto k = Part(b, 0.2 * i, 0.2);
    Thump(k, 180, 95, 0.035f, 1.f);
    Burst(k, n, 900, 500, 1.f, 0.012f, 0.9f);
    Ring(k, 310, 0.05f, 0.25f);  // the bars answer a little
  }
  return b;
}

}  // namespace game::sounds
