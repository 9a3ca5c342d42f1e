#pragma once
// AudioManager: the sound that outlives scenes. Holds two lists of named sounds (music and
// effects), each with its own level, plays and stops them by name, takes the two volume levels
// of the settings (IVolumeSink), and has one extra channel (the task channel) for single clips
// other code hands it. "MusicVolume" and "SFXVolume" (default 1) are read when it is created;
// it never writes them (the settings screen saves).
// The first AudioManager registers when created and, when it starts (its first frame), moves its
// object to the persistent scene (its object must be a scene root) and plays the music "BG1";
// any later one destroys its own object at once and does nothing else, so the first keeps
// playing across scene loads.
// A source is made for every sound when the component is created, on its own object; lookups
// take the first sound of a list with exactly that name, and an unknown name does nothing.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/Links.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class AudioManager : public engine::Component, public IVolumeSink {
 public:
  struct Sound {
    std::string name;
    engine::audio::ClipPtr clip;
    float volume = 1;  // the sound's own level
    bool loop = false;
    engine::audio::AudioSource* source = nullptr;  // made when the manager is created
  };

  static inline AudioManager* Instance = nullptr;

  float musicVolume = 1;
  float sfxVolume = 1;
  std::vector<Sound> musicSounds;  // scene
  std::vector<Sound> sfxSounds;    // scene
  engine::audio::AudioSource* taskAudioSource = nullptr;

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  void PlayMusic(std::string_view name);
  void PlaySFX(std::string_view name);
  void PlaySFXIfNotPlaying(std::string_view name);
  void StopMusic(std::string_view name);
  void StopSFX(std::string_view name);
  void SetMusicVolume(float v) override;
  void SetSFXVolume(float v) override;
  void RefreshVolumes();
  void PlayTaskAudio(const engine::audio::ClipPtr& clip);
  void StopTaskAudio();

 private:
  static Sound* Find(std::vector<Sound>& list, std::string_view name);
  engine::audio::AudioSource* MakeSource(const engine::audio::ClipPtr& clip, float volume, bool loop);
  bool duplicate_ = false;
};

}  // namespace game
