#pragma once
// The game's sound set: every effect and the background music, synthesised at start-up
// (engine/audio/Synth.h) so the repository carries no recorded sound. Each clip is made from a
// fixed recipe and seed, so it is the same on every run. Generating the whole set takes a few
// tens of milliseconds (bench/audio_bench.cpp); do it once, before the first scene is built.
#include "engine/audio/AudioClip.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Every clip name of the set, in the order they are generated:
// "dig1".."dig3", "wallCrack", "buy", "sell", "alert", "warning", "button", "click", "interact",
// "step1", "step2", "door", "toilet", "die", "sodaSpawn", "drink", "dunk", "winGuest",
// "loseGuest", "switchGuest", "throw1", "throw2", "guardCall", "BG1" (a seamless loop).
const std::vector<std::string>& SoundSetNames();

// One clip of the set; null (with a warning) for a name that is not in it.
engine::audio::ClipPtr GenerateSound(std::string_view name);

// Adds every clip of the set to `bank`, replacing clips of the same names.
void GenerateSoundSet(engine::audio::ClipBank& bank);

// The run's clips: the current AudioSystem's bank, filled with the set the first time it is
// asked for; without an AudioSystem (scene tests that have no sound), a process-wide bank
// filled the same way, so scene wiring never meets a missing clip.
engine::audio::ClipBank& SoundBank();

}  // namespace game
