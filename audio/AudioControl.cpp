/*
 * Plays effects, footsteps and music through sources it is handed, gated by two switches kept in
 * the preference store. OnCreate restores the switches and volumes; after that PlayFx and
 * PlayFootstep test soundOn at each call, while a change of musicOn acts at once through
 * ApplyMusic.
 */
#include "audio/AudioControl.h"

#include "audio/AudioManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/Param.h"

namespace game {

void AudioControl::OnCreate() {
  Instance = this;
  soundOn = engine::Prefs().GetInt(Param::soundOn, 1) == 1;
  musicOn = engine::Prefs().GetInt(Param::musicOn, 1) == 1;
  ApplyPlayerSource();
  if (auto* levels = AudioManager::Instance)
    SetLevels(levels->musicVolume, levels->sfxVolume);
  else
    engine::log::Warn("audio: no AudioManager; the music and effects play at full volume");
  if (syncToggles) syncToggles(soundOn, musicOn);
  // Music starts last, when the volumes are already set, so it does not begin at the wrong level.
  ApplyMusic();
}

void AudioControl::OnDestroy() {
  // A later AudioControl may have taken over Instance; clearing it then would cut off the live
  // one.
  if (Instance == this) Instance = nullptr;
}

void AudioControl::PlayFx(const Clip& clip) {
  if (!soundOn || !fxSource || !clip) return;
  fxSource->PlayOneShot(clip);
}

void AudioControl::PlayFootstep(int index) {
  // The sign is tested first, as -1 cast to size_t would become a huge number.
  if (index < 0 || size_t(index) >= footstepClips.size()) {
    if (!warnedFootstep_) engine::log::Warn("audio: no footstep sound {} (the body has {})", index, footstepClips.size());
    warnedFootstep_ = true;
    return;
  }
  engine::audio::AudioSource* src = playerSource ? playerSource : fxSource;
  if (soundOn && src && footstepClips[size_t(index)]) src->PlayOneShot(footstepClips[size_t(index)]);
}

AudioControl::Clip AudioControl::PickOne(const std::vector<Clip>& clips) {
  if (clips.empty()) return nullptr;
  // The index must stay below the count, so this relies on Range leaving out its upper bound:
  // three clips give 0, 1 or 2.
  return clips[size_t(runtime().random.Range(0, int(clips.size())))];
}

void AudioControl::SetLevels(float music, float fx) {
  if (musicSource) musicSource->SetVolume(music);
  if (fxSource) fxSource->SetVolume(fx);
  if (playerSource) playerSource->SetVolume(fx);
}

void AudioControl::TurnSound(bool isOn) {
  soundOn = isOn;
  // Stored as 1 or 0; OnCreate takes only 1 as on.
  engine::Prefs().SetInt(Param::soundOn, isOn ? 1 : 0);
  ApplyPlayerSource();
}

void AudioControl::TurnMusic(bool isOn) {
  musicOn = isOn;
  engine::Prefs().SetInt(Param::musicOn, isOn ? 1 : 0);
  ApplyMusic();
}

void AudioControl::ApplyPlayerSource() {
  if (playerSource && playerSource->gameObject()) playerSource->gameObject()->SetActive(soundOn);
}

void AudioControl::ApplyMusic() {
  if (!musicSource) return;
  // The switch callbacks run again with an unchanged state while the scene starts; music that
  // already plays keeps going instead of jumping back to its first bar.
  if (musicOn) {
    if (!musicSource->isPlaying()) musicSource->Play();
  } else {
    musicSource->Stop();
  }
}

}  // namespace game
