/*
 * Keeps the registered manager's sources in step with two volume levels. OnCreate claims Instance,
 * reads the stored levels and makes a source for each listed sound; the play and stop calls by
 * name then reach those sources through Find, and the setters push new levels to them through
 * RefreshVolumes. The lists must be filled before OnCreate runs: a sound added later has no
 * source, so Find treats it as unknown.
 */
#include "audio/AudioManager.h"

#include "audio/AudioControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// A level outside 0..1 is pulled into range; one that is not a number keeps `fallback`.
float Level(float v, float fallback, std::string_view what) {
  // Infinity also fails this test, so it takes the fallback instead of being clamped to 1.
  if (!std::isfinite(v)) {
    engine::log::Warn("audio: {} {} is not a number; keeping {}", what, v, fallback);
    return fallback;
  }
  if (v < 0 || v > 1) {
    float c = std::clamp(v, 0.f, 1.f);
    engine::log::Warn("audio: {} {} is outside 0..1; using {}", what, v, c);
    return c;
  }
  return v;
}

}  // namespace

void AudioManager::OnCreate() {
  if (Instance && Instance != this) {
    // The flag stops Start from moving this object and starting music. A duplicate makes no
    // sources, so calls by name on it find nothing to play.
    duplicate_ = true;
    runtime().Destroy(gameObject());
    return;
  }
  Instance = this;

  musicVolume = Level(engine::Prefs().GetFloat("MusicVolume", 1.f), 1.f, "MusicVolume");
  sfxVolume = Level(engine::Prefs().GetFloat("SFXVolume", 1.f), 1.f, "SFXVolume");
  for (Sound& s : musicSounds) s.source = MakeSource(s.clip, s.volume * musicVolume, s.loop);
  for (Sound& s : sfxSounds) s.source = MakeSource(s.clip, s.volume * sfxVolume, s.loop);
  taskAudioSource = MakeSource(nullptr, sfxVolume, false);
}

void AudioManager::Start() {
  if (duplicate_) return;
  // Moved here rather than when created: moving an object out of a scene while that scene is
  // being activated makes the activation skip the object created next.
  runtime().DontDestroyOnLoad(gameObject());
  PlayMusic("BG1");
}

void AudioManager::OnDestroy() {
  // A duplicate passes through here too when it dies; the test keeps it from clearing the first
  // manager's registration.
  if (Instance == this) Instance = nullptr;
}

engine::audio::AudioSource* AudioManager::MakeSource(const engine::audio::ClipPtr& clip, float volume, bool loop) {
  auto* src = gameObject()->AddComponent<engine::audio::AudioSource>();
  src->clip = clip;
  src->SetVolume(volume);
  src->loop = loop;
  return src;
}

AudioManager::Sound* AudioManager::Find(std::vector<Sound>& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Sound& s) { return s.name == name; });
  // A match without a source also gives null, so callers need a single test. The pointer leads
  // into the vector and holds only until the list is changed.
  return it == list.end() || !it->source ? nullptr : &*it;
}

void AudioManager::PlayMusic(std::string_view name) {
  if (Sound* s = Find(musicSounds, name)) s->source->Play();
}

void AudioManager::PlaySFX(std::string_view name) {
  if (Sound* s = Find(sfxSounds, name)) s->source->Play();
}

void AudioManager::PlaySFXIfNotPlaying(std::string_view name) {
  if (Sound* s = Find(sfxSounds, name); s && !s->source->isPlaying()) s->source->Play();
}

void AudioManager::StopMusic(std::string_view name) {
  if (Sound* s = Find(musicSounds, name)) s->source->Stop();
}

void AudioManager::StopSFX(std::string_view name) {
  if (Sound* s = Find(sfxSounds, name)) s->source->Stop();
}

void AudioManager::SetMusicVolume(float v) {
  musicVolume = Level(v, musicVolume, "music volume");
  RefreshVolumes();
}

void AudioManager::SetSFXVolume(float v) {
  sfxVolume = Level(v, sfxVolume, "effects volume");
  RefreshVolumes();
}

void AudioManager::RefreshVolumes() {
  // Each volume is worked out afresh from both factors, so repeated changes do not add up: a music
  // level of 0.5 and a sound's own 0.8 give 0.4.
  for (Sound& s : musicSounds)
    if (s.source) s.source->SetVolume(musicVolume * s.volume);
  for (Sound& s : sfxSounds)
    if (s.source) s.source->SetVolume(sfxVolume * s.volume);
  if (taskAudioSource) taskAudioSource->SetVolume(sfxVolume);
  // What the gameplay scene plays goes through its own player; the sliders must reach it too.
  if (auto* player = AudioControl::Instance) player->SetLevels(musicVolume, sfxVolume);
}

void AudioManager::PlayTaskAudio(const engine::audio::ClipPtr& clip) {
  // A null clip leaves whatever the channel is playing untouched.
  if (!clip || !taskAudioSource) return;
  taskAudioSource->Stop();
  taskAudioSource->clip = clip;
  taskAudioSource->Play();
}

void AudioManager::StopTaskAudio() {
  if (taskAudioSource && taskAudioSource->isPlaying()) taskAudioSource->Stop();
}

}  // namespace game
