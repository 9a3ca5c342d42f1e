/*
 * Composes the background loop in one buffer. Three note lists, timed in beats, are played into it
 * by Sequence; the drums are then mixed in beat by beat, and the sum is saturated once at the end.
 * Positions derive from a beat of 60 / 128 = 0.46875 s, and the 32 beats are assumed by the buffer
 * length, the bar loop, the lead and the drum loop, so a change of length has to touch all four.
 */
#include "audio/SoundRecipes.h"

#include <algorithm>
#include <cmath>

namespace game::sounds {

using namespace engine::audio::synth;
using engine::audio::kSampleRate;

// "BG1": 8 bars at 128 bpm (15 s), A minor, bass + arpeggio + lead + drums. Note tails and
// drum decays wrap round to the start, so the loop has no seam.
Buf Music() {
  constexpr float kBpm = 128;
  const double beat = 60.0 / kBpm;
  Buf b = Make(32 * beat);
  Buf scratch = Make(3.0);
  struct Chord { float root; float tones[4]; };
  const Chord chords[8] = {{45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}, {48, {55, 60, 64, 67}},
                           {43, {55, 59, 62, 67}}, {45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}},
                           {43, {55, 59, 62, 67}}, {40, {56, 59, 64, 68}}};
  std::vector<Note> bass, arp;
  for (int bar = 0; bar < 8; ++bar) {
    const Chord& c = chords[bar];
    // Eighth notes alternate between the root and its octave. Each lasts 0.45 of its 0.5 beat,
    // which leaves a small gap before the next.
    for (int e = 0; e < 8; ++e) bass.push_back({float(bar * 4) + 0.5f * e, 0.45f, c.root + (e % 2 ? 12.f : 0.f), 1});
    for (int s = 0; s < 16; ++s) {
      const int order[4] = {0, 1, 2, 3};
      // Runs up the four chord tones in sixteenths, an octave higher in the second half of the
      // bar, with the first of every four louder. In bar 0, s = 9 gives beat 2.25, note 60 + 12 =
      // 72 and level 0.7.
      arp.push_back({float(bar * 4) + 0.25f * s, 0.22f, c.tones[order[s % 4]] + (s >= 8 ? 12.f : 0.f), s % 4 ? 0.7f : 1});
    }
  }
  const std::vector<Note> lead = {
      {0, 1, 76}, {1, .5f, 74}, {1.5f, .5f, 72}, {2, 1, 74}, {3, 1, 76},
      {4, 1.5f, 77}, {5.5f, .5f, 76}, {6, 1, 72},
      {8, .5f, 72}, {8.5f, .5f, 74}, {9, 1, 76}, {10, 1, 79}, {11, 1, 76},
      {12, 2, 74}, {15, 1, 71},
      {16, .5f, 69}, {16.5f, .5f, 72}, {17, 1, 76}, {18, .5f, 74}, {18.5f, .5f, 72}, {19, 1, 69},
      {20, 1, 65}, {21, 1, 69}, {22, 1, 72}, {23, 1, 74},
      {24, 1, 74}, {25, 1, 71}, {26, 1, 67}, {27, 1, 71},
      {28, 2, 68}, {30, 1, 71}, {31, 1, 76}};
  Sequence(b, bass, kBpm, Instrument{Wave::Triangle, 0.5f, Adsr{0.004f, 0.08f, 0.8f, 0.03f}, 0, 0}, 0.55f,
           scratch, true);
  Sequence(b, arp, kBpm, Instrument{Wave::Square, 0.125f, Adsr{0.002f, 0.06f, 0.3f, 0.02f}, 0, 4000}, 0.09f,
           scratch, true);
  Sequence(b, lead, kBpm, Instrument{Wave::Square, 0.25f, Adsr{0.01f, 0.1f, 0.7f, 0.08f}, 0, 5000}, 0.22f,
           scratch, true);
  Noise n(71);
  Buf hit = Make(0.3), hat = Make(0.06);
  for (int bt = 0; bt < 32; ++bt) {
    const size_t at = Samples(bt * beat);
    // Thump and Burst add to what the buffer holds, so the previous hit has to be cleared first.
    std::fill(hit.begin(), hit.end(), 0.f);
    if (bt % 2 == 0) {
      Thump(hit, 150, 45, 0.06f, 1.f);
    } else {
      Burst(hit, n, 2500, 1800, 0.7f, 0.05f, 0.7f);
      Thump(hit, 210, 170, 0.03f, 0.3f);
    }
    MixInto(b, hit, 0.6f, at, true);
    for (int h = 0; h < 2; ++h) {  // hats on the eighths
      std::fill(hat.begin(), hat.end(), 0.f);
      WhiteNoise(hat, 1.f, n);
      HighPass(hat, 7000);
      ApplyDecay(hat, 0.012f, 0.0005f);
      MixInto(b, hat, h ? 0.12f : 0.18f, at + Samples(h * beat / 2), true);
    }
  }
  Saturate(b, 1.2f);
  return b;
}

}  // namespace game::sounds
