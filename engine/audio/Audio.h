#pragma once
// engine/audio: clips, sources and the system that plays them.
//
// Ownership: the app owns one AudioSystem (backend + ClipBank) for the whole run and adds it to
// the Runtime; clips are shared read-only (ClipPtr); AudioSource components belong to their
// objects like any component. The backend is SDL2_mixer, or a silent null backend when headless
// or when no device opens — the null backend keeps play state and timing and records every
// play (AudioSystem::recorder()), which is how tests hear the game.
// No callbacks fire from this module: finished sounds are noticed by polling isPlaying(). Every
// call is main-thread only; nothing here may be called from the mixer's thread.
// Synth.h holds the synthesizer the game's sounds are generated with.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
