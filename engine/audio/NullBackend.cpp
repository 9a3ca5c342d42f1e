/*
 * Keeps play state without a device: Play books a voice with the time it will end. Queries compare
 * that end with the `now` passed in, so callers must use one clock throughout. Update only frees
 * ended voices, which IsPlaying already reports as over.
 */
#include "engine/audio/NullBackend.h"

#include <algorithm>

namespace engine::audio {

VoiceId NullBackend::Play(const ClipPtr& clip, float volume, bool loop, double now) {
  if (!clip) return 0;
  VoiceId id = next_++;
  voices_[id] = Voice{now + clip->length(), volume, loop};
  // At 4096 records the oldest 2048 go in one erase, so the shift is paid once per 2048 plays.
  if (played_.size() >= kMaxRecords) played_.erase(played_.begin(), played_.begin() + kMaxRecords / 2);
  played_.push_back(PlayRecord{clip->name, volume, loop, now, id});
  return id;
}

void NullBackend::Stop(VoiceId v) { voices_.erase(v); }

void NullBackend::SetVolume(VoiceId v, float volume) {
  if (auto it = voices_.find(v); it != voices_.end()) it->second.volume = volume;
}

bool NullBackend::IsPlaying(VoiceId v, double now) const {
  auto it = voices_.find(v);
  return it != voices_.end() && (it->second.loop || now < it->second.end);
}

void NullBackend::Update(double now) {
  std::erase_if(voices_, [now](const auto& kv) { return !kv.second.loop && now >= kv.second.end; });
}

int NullBackend::CountOf(std::string_view clip) const {
  return int(std::count_if(played_.begin(), played_.end(), [&](const PlayRecord& r) { return r.clip == clip; }));
}

float NullBackend::VolumeOf(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? -1.f : it->second.volume;
}

}  // namespace engine::audio
