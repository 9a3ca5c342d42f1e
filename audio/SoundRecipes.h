#pragma once
// The recipes behind audio/SoundSet.h: small building blocks (thumps, noise bursts, metal rings)
// and one function per sound, each returning raw samples at kSampleRate that SoundSet then
// normalises. Only the sound set uses this header.
#include "engine/audio/Synth.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace game::sounds {

using Buf = std::vector<float>;
using engine::audio::synth::Note;
using engine::audio::synth::Wave;

Buf Make(double seconds);
// The part of `b` from `from` seconds, `length` seconds long (shorter at the end).
std::span<float> Part(Buf& b, double from, double length);
// A short pitched thump: a sine dropping in pitch under a fast decay (kicks, knocks, impacts).
void Thump(std::span<float> out, float hzFrom, float hzTo, float tau, float amp);
// A burst of band-passed noise with a decay.
void Burst(std::span<float> out, engine::audio::synth::Noise& n, float hzFrom, float hzTo, float q, float tau,
           float amp);
// A metallic ring: a few inharmonic partials (coins, cans).
void Ring(std::span<float> out, float base, float tau, float amp);

Buf Dig(uint32_t seed, float pitch);
Buf WallCrack();
Buf Coin(bool sell);
Buf Alert();
Buf Warning();
Buf Click(float hz, double len);
Buf Interact();
Buf Step(uint32_t seed, float pitch);
Buf Door();
Buf Toilet();
Buf Jingle(std::initializer_list<Note> notes, float bpm, double seconds, Wave w, float duty, float glide);
Buf Die();
Buf SodaSpawn();
Buf Drink();
Buf Dunk();
Buf Swish(uint32_t seed, double len, float from, float to);
Buf Knock();
Buf Music();

}  // namespace game::sounds
