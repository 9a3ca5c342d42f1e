#pragma once
// How a scene gets its sound: fills AudioControl's clip fields and AudioManager's two lists from
// the run's ClipBank (names of audio/SoundSet.h), and builds both components on their own
// objects in one call. Everything here is scene wiring; it plays nothing itself.
#include "audio/AudioControl.h"
#include "audio/AudioManager.h"
#include "audio/SoundSet.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Scene.h"

namespace game {

// Every clip field and both clip lists of `ac` (dig1..dig3 and throw1..throw2).
void AssignClips(AudioControl& ac, const engine::audio::ClipBank& bank);
// Music "BG1" (looping) and the effect "click".
void AssignSounds(AudioManager& am, const engine::audio::ClipBank& bank);

struct AudioObjects {
  AudioControl* control = nullptr;
  AudioManager* manager = nullptr;
};

// The gameplay scene's sound: root objects "AudioManager" and "AudioControl" (with children
// "MusicSource" — a looping source of "BG1" — and "FxSource"), and, when `player` is given, a
// child "PlayerAudio" of it carrying the playerSource (the footsteps). Call it from a scene
// builder, before the scene is activated.
// Here the music is AudioControl's, so the HUD's music switch governs it; this AudioManager
// gets only the effect "click" and no music, since the two are independent and a second "BG1"
// from it would play over the first, a frame apart. A scene that should start "BG1" through
// AudioManager (a menu) uses AssignSounds instead.
AudioObjects BuildAudio(engine::Scene& scene, const engine::audio::ClipBank& bank, engine::GameObject* player = nullptr);
// The same with the run's sound set (SoundBank()).
AudioObjects BuildAudio(engine::Scene& scene, engine::GameObject* player = nullptr);

}  // namespace game
