/*
 * Starts, stops and sets the level of one source's voices through the backend of the current
 * AudioSystem. The source keeps only voice ids, one for the main voice and a list for one-shots,
 * and asks the backend whether they still sound. Starting a sound passes CanPlay first, while
 * volume and mute changes reach running voices through Apply.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {

float CleanVolume(float v) {
  if (!std::isfinite(v)) {
    log::Warn("audio: volume {} is not a number; using 0", v);
    return 0.f;
  }
  return std::clamp(v, 0.f, 1.f);
}

}  // namespace

bool AudioSource::CanPlay() const {
  GameObject* o = gameObject();
  return enabled() && o && !o->destroyed() && o->activeInHierarchy() && AudioSystem::current();
}

void AudioSource::SetVolume(float v) {
  volume_ = CleanVolume(v);
  Apply();
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  Apply();
}

void AudioSource::Apply() {
  AudioSystem* sys = AudioSystem::current();
  if (!sys) return;
  if (main_) sys->backend().SetVolume(main_, Effective(1.f));
  // Each shot keeps its own scale so a later change of source volume can be combined with it:
  // volume 0.5 and scale 0.4 give 0.2.
  for (const Shot& s : shots_) sys->backend().SetVolume(s.voice, Effective(s.scale));
}

void AudioSource::Play() {
  if (!CanPlay()) return;
  AudioBackend& b = AudioSystem::current()->backend();
  // Stopped before main_ is overwritten, since the id is the only handle on that voice. Play with
  // no clip therefore just silences it.
  if (main_) b.Stop(main_);
  main_ = clip ? b.Play(clip, Effective(1.f), loop, AudioSystem::current()->now()) : 0;
}

void AudioSource::PlayOneShot(const ClipPtr& shot, float volumeScale) {
  if (!shot || !CanPlay()) return;
  AudioSystem* sys = AudioSystem::current();
  double now = sys->now();
  // Ended shots are dropped here, which keeps the list from growing with every sound played.
  std::erase_if(shots_, [&](const Shot& s) { return !sys->backend().IsPlaying(s.voice, now); });
  float scale = CleanVolume(volumeScale);
  // A muted shot still starts, at volume 0, so unmuting makes the rest of it heard. Id 0 means
  // nothing started and is not stored.
  if (VoiceId v = sys->backend().Play(shot, Effective(scale), false, now)) shots_.push_back(Shot{v, scale});
}

void AudioSource::Stop() {
  AudioSystem* sys = AudioSystem::current();
  if (sys) {
    if (main_) sys->backend().Stop(main_);
    for (const Shot& s : shots_) sys->backend().Stop(s.voice);
  }
  // The ids are forgotten even when there is no system left to stop them.
  main_ = 0;
  shots_.clear();
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::current();
  if (!sys) return false;
  double now = sys->now();
  if (main_ && sys->backend().IsPlaying(main_, now)) return true;
  return std::any_of(shots_.begin(), shots_.end(),
                     [&](const Shot& s) { return sys->backend().IsPlaying(s.voice, now); });
}

}  // namespace engine::audio
